#include <report/ReportPdf.h>

#include <report/ReportChart.h>
#include <report/ReportHtml.h>

#include <core/ReportTexts.h>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lmt::client {

namespace R = txt::report;

namespace {

constexpr int Dpi = 300;
constexpr double MarginMm = 11;
constexpr double HeaderMm = 9; // title line and rule
constexpr double FooterMm = 7;
constexpr double DayTitleMm = 9;
constexpr double ChartShare = 0.56;   // of the space under the day's title
constexpr double FiguresShare = 0.31; // of the width under the chart
constexpr int OpeningPairs = 3;       // event columns beside the day's figures
constexpr int ContinuedPairs = 4;     // on the day's further pages, the whole width
// The chart is laid out at screen size (96 per inch) and scaled onto the
// page, so its fonts come out at their point sizes.
constexpr double LayoutDpi = 96;
constexpr double ChartLogicalPerMm = LayoutDpi / 25.4;
const QString FontFamily = QStringLiteral("DejaVu Sans");

double Mm(double mm) {
    return mm * Dpi / 25.4;
}

QFont Font(double points, bool bold = false) {
    QFont f(FontFamily);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A rich text laid out for the PDF, cut into slices of one height. It is laid
// out at screen resolution (96 per inch) and scaled onto the page: the pixel
// sizes of the HTML (cell padding, rules) then come out as they do on screen,
// and the layout does not ask the PDF engine for the metrics of every glyph.
struct Flow {
    QImage layoutDevice{1, 1, QImage::Format_RGB32};
    std::unique_ptr<QTextDocument> doc;
    double height = 0; // of one slice, device pixels
    int slices = 1;
    double scale = 1; // device pixels per layout pixel

    Flow(const QString& html, const QPaintDevice& device, double width, double sliceHeight)
        : doc(std::make_unique<QTextDocument>()), height(sliceHeight),
          scale(device.logicalDpiX() / LayoutDpi) {
        layoutDevice.setDotsPerMeterX(qRound(LayoutDpi / 0.0254));
        layoutDevice.setDotsPerMeterY(qRound(LayoutDpi / 0.0254));
        doc->documentLayout()->setPaintDevice(&layoutDevice);
        doc->setDefaultFont(Font(8));
        doc->setDocumentMargin(0);
        doc->setHtml(html);
        doc->setPageSize(QSizeF(width / scale, sliceHeight / scale));
        slices = std::max(1, doc->pageCount());
    }
    void Draw(QPainter& p, const QPointF& at, int slice) const {
        p.save();
        p.translate(at.x(), at.y());
        p.scale(scale, scale);
        const double h = height / scale;
        p.translate(0, -slice * h);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(0, slice * h, doc->pageSize().width(), h);
        p.setClipRect(context.clip);
        doc->documentLayout()->draw(&p, context);
        p.restore();
    }
};

class Composer {
public:
    Composer(const Report& report, const QLocale& locale, QPdfWriter& writer)
        : report_(report), locale_(locale), writer_(writer) {
        const QRectF page(0, 0, writer.width(), writer.height());
        content_ = page.adjusted(Mm(MarginMm), Mm(MarginMm) + Mm(HeaderMm), -Mm(MarginMm),
                                 -Mm(MarginMm) - Mm(FooterMm));
    }

    void Plan() {
        // The cover, over as many pages as its summary needs.
        auto cover = std::make_shared<Flow>(ReportCoverHtml(report_, locale_), writer_,
                                            content_.width(), content_.height());
        for (int s = 0; s < cover->slices; ++s)
            pages_.push_back(
                [this, cover, s](QPainter& p) { cover->Draw(p, content_.topLeft(), s); });
        // A page per day: title, chart, figures and events. A day whose events
        // do not fit goes on over further pages, the whole page under the
        // title for its events; each page takes the next events in their
        // order, so reading down the columns page after page gives the day.
        const double below = content_.height() - Mm(DayTitleMm);
        const double chartHeight = below * ChartShare;
        const double tableHeight = below - chartHeight - Mm(3);
        const double figuresWidth = content_.width() * FiguresShare;
        const double eventsLeft = figuresWidth + Mm(6);
        for (int d = 0; d < int(report_.days.size()); ++d) {
            auto figures = std::make_shared<Flow>(ReportDayFiguresHtml(report_, d, locale_),
                                                  writer_, figuresWidth, tableHeight);
            const int lines = int(report_.days[size_t(d)].list.lines.size());
            int first = 0;
            do {
                const bool opening = first == 0;
                const EventsPlace place =
                    opening ? EventsPlace{eventsLeft, content_.width() - eventsLeft, tableHeight,
                                          OpeningPairs}
                            : EventsPlace{0, content_.width(), below, ContinuedPairs};
                auto fitted = FitEvents(d, first, lines - first, place);
                // A named copy: clang 14 (the fuzz build) cannot capture a structured binding.
                const auto events = fitted.first;
                const int taken = fitted.second;
                pages_.push_back(
                    [this, figures, events, d, opening, chartHeight, place](QPainter& p) {
                        DrawDayTitle(p, d, !opening);
                        const QRectF chart(content_.left(), content_.top() + Mm(DayTitleMm),
                                           content_.width(), chartHeight);
                        double top = chart.top();
                        if (opening) {
                            DrawChart(p, d, chart);
                            top = chart.bottom() + Mm(3);
                            figures->Draw(p, QPointF(content_.left(), top), 0);
                        }
                        events->Draw(p, QPointF(content_.left() + place.left, top), 0);
                    });
                first += taken;
            } while (first < lines);
        }
    }

    void Draw() {
        QPainter p(&writer_);
        p.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < int(pages_.size()); ++i) {
            if (i > 0)
                writer_.newPage();
            DrawFrame(p, i + 1, int(pages_.size()));
            pages_[size_t(i)](p);
        }
    }

private:
    QString Tr(const LanguageEntry& e) const { return SetLanguage(e, report_.language); }

    // Where a page's events go: from the content's left, wide and high, in
    // how many columns of time and text.
    struct EventsPlace {
        double left, width, height;
        int pairs;
    };

    // The most of the `count` events from `first` on that fit the place (at
    // least one, so that a page always moves on), laid out.
    std::pair<std::shared_ptr<Flow>, int> FitEvents(int day, int first, int count,
                                                    const EventsPlace& place) {
        auto layout = [&](int n) {
            return std::make_shared<Flow>(
                ReportDayEventsHtml(report_, day, locale_, place.pairs, first, n), writer_,
                place.width, place.height);
        };
        auto flow = layout(count);
        if (flow->slices == 1 || count <= 1)
            return {flow, std::max(count, 1)};
        // The most that fit: at least 1, fewer than count.
        int low = 1, high = count - 1;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            if (layout(middle)->slices == 1)
                low = middle;
            else
                high = middle - 1;
        }
        return {layout(low), low};
    }

    void DrawFrame(QPainter& p, int page, int pages) {
        const QRectF page_(0, 0, writer_.width(), writer_.height());
        const QRectF header(Mm(MarginMm), Mm(MarginMm), page_.width() - 2 * Mm(MarginMm),
                            Mm(HeaderMm) - Mm(3));
        p.setPen(QColor(0x30, 0x30, 0x30));
        p.setFont(Font(8, true));
        p.drawText(header, Qt::AlignLeft | Qt::AlignVCenter, ReportHeaderLeft(report_));
        p.setFont(Font(8));
        p.drawText(header, Qt::AlignRight | Qt::AlignVCenter, ReportHeaderRight(report_));
        p.setPen(QPen(QColor(0x1F, 0x3F, 0x6F), Mm(0.35)));
        p.drawLine(QPointF(header.left(), header.bottom() + Mm(1)),
                   QPointF(header.right(), header.bottom() + Mm(1)));
        const QRectF footer(Mm(MarginMm), page_.height() - Mm(MarginMm) - Mm(FooterMm) + Mm(2),
                            page_.width() - 2 * Mm(MarginMm), Mm(FooterMm) - Mm(2));
        p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), Mm(0.2)));
        p.drawLine(footer.topLeft(), footer.topRight());
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.setFont(Font(7));
        p.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter,
                   Tr(R::Exported) + QLatin1Char(' ') + ExportTimeText(report_.exportedAt) +
                       QStringLiteral(" · sha256sum -c SHA256SUMS"));
        p.drawText(footer, Qt::AlignRight | Qt::AlignVCenter, Tr(R::Page).arg(page).arg(pages));
    }

    void DrawDayTitle(QPainter& p, int day, bool continued) {
        const ReportDay& d = report_.days[size_t(day)];
        QString title = LongDateText(d.date, locale_);
        if (continued)
            title += QLatin1Char(' ') + Tr(R::Continued);
        p.setPen(QColor(0x1F, 0x3F, 0x6F));
        p.setFont(Font(13, true));
        p.drawText(QRectF(content_.left(), content_.top(), content_.width(), Mm(DayTitleMm)),
                   Qt::AlignLeft | Qt::AlignTop, title);
    }

    void DrawChart(QPainter& p, int day, const QRectF& target) {
        QGraphicsScene scene;
        QChart* chart = MakeReportChart(report_.days[size_t(day)], report_.language).release();
        scene.addItem(chart); // the scene owns it
        const QSizeF logical = target.size() * (25.4 / Dpi) * ChartLogicalPerMm;
        chart->resize(logical);
        scene.setSceneRect(QRectF(QPointF(0, 0), logical));
        scene.render(&p, target, scene.sceneRect());
    }

    const Report& report_;
    const QLocale& locale_;
    QPdfWriter& writer_;
    QRectF content_;
    std::vector<std::function<void(QPainter&)>> pages_;
};

} // namespace

QByteArray ReportPdf(const Report& report, const QLocale& locale) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(Dpi);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(ReportHeaderLeft(report) + QStringLiteral(" · ") +
                        ReportHeaderRight(report));
        writer.setCreator(QStringLiteral("LMT9 client"));
        Composer composer(report, locale, writer);
        composer.Plan();
        composer.Draw();
    }
    buffer.close();
    return bytes;
}

} // namespace lmt::client
