/*
 * Saves images of widgets and finds visible text that does not fit its widget. Save grabs the
 * widget through Picture, which frames a top-level window other than a menu with a drawn title bar
 * of its icon and title, and writes a PNG only when LMT_SCREENSHOT_DIR names a folder; without it,
 * Save still checks that the grab worked. CutOff compares the width each label, button, group
 * title, tab and combo box text needs with the room its widget gives it and lists each one that is
 * cut.
 */
#include <support/Screenshots.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace lmt::test {

// The folder is created at construction, and a failure to create it is reported as a test failure.
Screenshots::Screenshots(QString program)
    : program_(std::move(program)), folder_(QString::fromLocal8Bit(qgetenv("LMT_SCREENSHOT_DIR"))) {
    if (!folder_.isEmpty()) {
        EXPECT_TRUE(QDir().mkpath(folder_)) << folder_.toStdString();
    }
}

bool Screenshots::Save(QWidget& window, const QString& name) {
    const QPixmap picture = Picture(window);
    EXPECT_FALSE(picture.isNull()) << name.toStdString();
    if (picture.isNull() || folder_.isEmpty())
        return !picture.isNull();
    const QString path = QDir(folder_).filePath(program_ + QLatin1Char('-') + name + ".png");
    const bool saved = picture.save(path);
    EXPECT_TRUE(saved) << path.toStdString();
    return saved;
}

QPixmap Screenshots::Picture(QWidget& w) {
    const QPixmap inner = w.grab();
    if (!w.isWindow() || qobject_cast<QMenu*>(&w))
        return inner;
    // The frame adds 1 pixel left, right and bottom and a 26-pixel bar on top, so a 400 by 300
    // window gives a 402 by 327 picture; the 16-pixel icon sits 5 pixels in at y 5 and the title
    // starts at x 27.
    const int bar = 26;
    QPixmap out(inner.width() + 2, inner.height() + bar + 1);
    out.fill(QColor(0x3a, 0x4a, 0x62));
    QPainter p(&out);
    p.drawPixmap(1, bar, inner);
    p.drawPixmap(5, (bar - 16) / 2, w.windowIcon().pixmap(16, 16));
    QFont f = w.font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(27, 0, out.width() - 30, bar), Qt::AlignVCenter | Qt::AlignLeft,
               w.windowTitle());
    return out;
}

QStringList Screenshots::CutOff(QWidget& window) {
    QStringList out;
    for (QLabel* l : window.findChildren<QLabel*>()) {
        // Wrapping labels and picture labels are skipped, as their text has no single-line width
        // to fit.
        if (!l->isVisible() || l->wordWrap() || !l->pixmap().isNull())
            continue;
        // A link or other rich text takes the room of what it shows, not of its markup.
        int needed = l->fontMetrics().horizontalAdvance(l->text());
        if (l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()))) {
            QTextDocument shown;
            shown.setDefaultFont(l->font());
            shown.setDocumentMargin(0);
            shown.setHtml(l->text());
            needed = int(shown.idealWidth());
        }
        if (needed > l->contentsRect().width())
            out << QStringLiteral("label '%1'").arg(l->text());
    }
    for (QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (b->isVisible() && !b->text().isEmpty() && b->sizeHint().width() > b->width())
            out << QStringLiteral("button '%1'").arg(b->text());
    }
    for (QGroupBox* g : window.findChildren<QGroupBox*>()) {
        // The title needs its text width plus 16 pixels.
        if (g->isVisible() && g->fontMetrics().horizontalAdvance(g->title()) + 16 > g->width())
            out << QStringLiteral("group '%1'").arg(g->title());
    }
    // A tab is cut when it is narrower than its text asks or lies beyond the bar.
    for (QTabBar* t : window.findChildren<QTabBar*>()) {
        if (!t->isVisible())
            continue;
        const int padding = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t);
        for (int i = 0; i < t->count(); ++i) {
            const QRect r = t->tabRect(i);
            const int needed = t->fontMetrics().horizontalAdvance(t->tabText(i)) + padding;
            if (r.width() < needed || !t->rect().contains(r))
                out << QStringLiteral("tab '%1'").arg(t->tabText(i));
        }
    }
    // A combo box shows its current item in its edit field.
    for (QComboBox* c : window.findChildren<QComboBox*>()) {
        if (!c->isVisible() || c->currentText().isEmpty())
            continue;
        QStyleOptionComboBox o;
        o.initFrom(c);
        o.editable = c->isEditable();
        o.frame = c->hasFrame();
        o.currentText = c->currentText();
        // The room is the edit field the style reserves inside the box, not the whole box, so the
        // arrow and frame do not count as room.
        const QRect field =
            c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
        if (c->fontMetrics().horizontalAdvance(c->currentText()) > field.width())
            out << QStringLiteral("combo box '%1'").arg(c->currentText());
    }
    return out;
}

} // namespace lmt::test
