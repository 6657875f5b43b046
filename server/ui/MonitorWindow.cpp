/*
 * Shows the lines of one monitor kind from a MonitorHub in a read-only, unwrapped, monospaced text
 * box. Each line AddLine accepts from the hub's LineAdded goes into a MonitorBuffer, with the
 * hub's current service mode and a time from clock_. A single-shot batch timer then calls Flush,
 * which appends the whole batch at once and keeps following the end if the view was there. The
 * buttons clear, freeze and close the window, and the slider sets the highest level shown.
 */
#include "MonitorWindow.h"

#include "Clock.h"
#include <ui/AppIcons.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace lmt::server {

namespace {
const QString kFreeze = QStringLiteral("Freeze");
const QString kContinue = QStringLiteral("Continue");
} // namespace

MonitorWindow::MonitorWindow(MonitorKind kind, MonitorHub& hub, int level, int maxLines,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), kind_(kind), hub_(hub), clock_(&SystemClock::Instance()),
      buffer_(maxLines) {
    const bool network = kind == MonitorKind::Network;
    setObjectName(network ? QStringLiteral("NetworkMonitor") : QStringLiteral("DataMonitor"));
    setWindowTitle(network ? QStringLiteral("Network monitor") : QStringLiteral("Data monitor"));
    setWindowIcon(ApplicationIcon());

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo"));
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Uses the same bound as the buffer, and the text box drops its oldest blocks beyond it.
    memo_->setMaximumBlockCount(maxLines > 0 ? maxLines : 1);
    memo_->setUndoRedoEnabled(false);
    // The monospace style hint chooses another fixed-width font when this one is missing, keeping
    // the stamps lined up.
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    memo_->setFont(mono);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusLine"));
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    status_->setWordWrap(true);
    // Hidden until SetStatusText gets a non-empty text.
    status_->hide();

    clear_ = new QPushButton(QStringLiteral("Clear"), this);
    clear_->setObjectName(QStringLiteral("ClearButton"));
    freeze_ = new QPushButton(kFreeze, this);
    freeze_->setObjectName(QStringLiteral("FreezeButton"));
    // Room for the longer caption, so the button does not jump.
    freeze_->setMinimumWidth(std::max(freeze_->sizeHint().width(),
                                      freeze_->fontMetrics().horizontalAdvance(kContinue) + 24));
    level_ = new QSlider(Qt::Horizontal, this);
    level_->setObjectName(QStringLiteral("LevelSlider"));
    level_->setRange(0, 2);
    level_->setPageStep(1);
    level_->setTickPosition(QSlider::TicksBelow);
    level_->setTickInterval(1);
    level_->setFixedWidth(84);
    // A level outside the three positions is clamped, for example 5 becomes 2.
    level_->setValue(std::clamp(level, 0, 2));
    level_->setToolTip(QStringLiteral("0 faults and connections, 1 normal, 2 detailed"));

    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("CloseButton"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear_);
    buttons->addWidget(freeze_);
    buttons->addStretch(1);
    // The slider with its three positions written under it.
    auto* levelBox = new QGridLayout;
    levelBox->setSpacing(0);
    auto* levelLabel = new QLabel(QStringLiteral("Detail"), this);
    levelLabel->setObjectName(QStringLiteral("LevelLabel"));
    levelLabel->setBuddy(level_);
    // The caption spans both rows, column 1 is an 8-pixel gap, and the slider spans columns 2 to 4
    // so each mark below it gets its own column, aligned left, centre and right.
    levelBox->addWidget(levelLabel, 0, 0, 2, 1);
    levelBox->setColumnMinimumWidth(1, 8);
    levelBox->addWidget(level_, 0, 2, 1, 3);
    const Qt::Alignment marks[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        auto* mark = new QLabel(QString::number(i), this);
        mark->setObjectName(QStringLiteral("LevelMark%1").arg(i));
        levelBox->addWidget(mark, 1, 2 + i, marks[i]);
    }
    buttons->addLayout(levelBox);
    buttons->addSpacing(16);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addWidget(status_);
    layout->addLayout(buttons);
    resize(640, 360);

    // Single-shot and started only by the first line of a batch, so a batch waits at most one
    // interval however many lines follow.
    batchTimer_.setSingleShot(true);
    batchTimer_.setInterval(DefaultBatchMs);
    connect(&batchTimer_, &QTimer::timeout, this, &MonitorWindow::Flush);
    connect(clear_, &QPushButton::clicked, this, &MonitorWindow::ClearText);
    connect(freeze_, &QPushButton::clicked, this, &MonitorWindow::ToggleFreeze);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    // The slider's changes are passed on as this window's LevelChanged signal.
    connect(level_, &QSlider::valueChanged, this, &MonitorWindow::LevelChanged);
    // Every hub line reaches every window; AddLine does the filtering.
    connect(&hub_, &MonitorHub::LineAdded, this, &MonitorWindow::AddLine);
}

void MonitorWindow::SetStatusText(const QString& text) {
    status_->setText(text);
    status_->setVisible(!text.isEmpty());
}

QString MonitorWindow::StatusText() const {
    return status_->text();
}

int MonitorWindow::Level() const {
    return level_->value();
}
void MonitorWindow::SetLevel(int level) {
    level_->setValue(std::clamp(level, 0, 2));
}

void MonitorWindow::AddLine(MonitorKind kind, int level, const QString& raw) {
    // A line passes when its level is at most the slider's value: at position 1, levels 0 and 1
    // pass and 2 is dropped. While frozen, lines are discarded, not kept for later.
    if (kind != kind_ || level > level_->value() || frozen_)
        return;
    // The network monitor collects only while it is seen (syslog gets its
    // lines from the hub either way); the data monitor always.
    if (kind_ == MonitorKind::Network && !isVisible())
        return;
    // The time is taken on arrival, not when the batch is appended, and the service mode is stored
    // per line as it is now.
    buffer_.Add(raw, hub_.ServiceMode(), clock_->Now().time());
    if (!batchTimer_.isActive())
        batchTimer_.start();
}

void MonitorWindow::Flush() {
    // Stopped so that a direct call does not leave a timeout pending for a batch already taken.
    batchTimer_.stop();
    if (buffer_.Empty())
        return;
    QScrollBar* bar = memo_->verticalScrollBar();
    // Follow the end unless the user scrolled back to read.
    const bool atEnd = bar->value() >= bar->maximum() - 1;
    memo_->appendPlainText(buffer_.Take());
    if (atEnd)
        bar->setValue(bar->maximum());
    Q_EMIT Flushed();
}

QStringList MonitorWindow::ShownLines() const {
    QStringList out;
    for (QTextBlock b = memo_->document()->begin(); b.isValid(); b = b.next())
        out << b.text();
    // An empty document still has one empty block, which is reported as no lines.
    if (out.size() == 1 && out.first().isEmpty())
        out.clear();
    return out;
}

QStringList MonitorWindow::Lines() const {
    QStringList out = ShownLines();
    for (QString& line : out)
        line.remove(0, MonitorStampWidth);
    return out;
}

void MonitorWindow::ToggleFreeze() {
    frozen_ = !frozen_;
    freeze_->setText(frozen_ ? kContinue : kFreeze);
    if (frozen_) {
        // What came in before the click is still shown; nothing after it.
        Flush();
    }
}

void MonitorWindow::ClearText() {
    buffer_.Clear();
    // Nothing is left to flush, and a later line starts a new batch.
    batchTimer_.stop();
    memo_->clear();
}

void MonitorWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    // Emitted for the close box and for the Close button alike, since both go through close().
    Q_EMIT ClosedByUser();
}

} // namespace lmt::server
