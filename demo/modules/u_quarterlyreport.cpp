/*
 * Shows fixed quarterly figures as a bar chart with a summary line under it. The constructor lists
 * the regions, adds up the totals, then hands the list over to barchart, which keeps it and works
 * out its geometry afresh on every paint. Labels and numbers follow the locale, and colours come
 * from the palette.
 */
#include "u_quarterlyreport.h"

#include "modulepage.h"

#include <zemexp/core/moduleregistry.h>

#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

struct bar {
    QString label;
    double actual;
    double target;
};

// Revenue against target per region, in thousands.
class barchart : public QWidget {
public:
    // Needs at least one bar, since painting divides the width by their number.
    explicit barchart(std::vector<bar> bars, QWidget* parent) : QWidget(parent), m_bars(std::move(bars))
    {
        setMinimumHeight(260);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics fm = fontMetrics();
        // The left margin holds the scale values, the bottom one the region names.
        const QRect area = rect().adjusted(48, 12, -16, -fm.height() - 12);
        double top = 0;
        for (const bar& b : m_bars)
            top = std::max({top, b.actual, b.target});
        // Rounds up to a full hundred after adding a tenth: the highest value here is 505, which
        // gives 555.5 and so a scale of 600, with grid lines at 0, 150, 300, 450 and 600.
        top = std::ceil(top * 1.1 / 100) * 100; // a round scale with room for the value labels

        // Grid lines with their values, every quarter of the scale.
        p.setPen(palette().color(QPalette::Mid));
        for (int i = 0; i <= 4; ++i) {
            const int y = area.bottom() - area.height() * i / 4;
            p.drawLine(area.left(), y, area.right(), y);
            p.drawText(QRect(0, y - fm.height() / 2, area.left() - 8, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                       locale().toString(top * i / 4, 'f', 0));
        }

        // Each region gets an equal slot, holding two bars of a third each with 6 pixels between
        // them; half of what is left goes on either side. A slot of 120 gives bars of 40 and a
        // first bar 17 pixels in.
        const int slot = area.width() / static_cast<int>(m_bars.size());
        const int width = slot / 3;
        for (size_t i = 0; i < m_bars.size(); ++i) {
            const bar& b = m_bars[i];
            const int x = area.left() + static_cast<int>(i) * slot + (slot - 2 * width - 6) / 2;
            // Scales a value to pixels: in an area 300 high with a top of 600, 412 becomes 206.
            const auto height = [&](double v) { return static_cast<int>(area.height() * v / top); };
            p.fillRect(QRect(x, area.bottom() - height(b.actual), width, height(b.actual)),
                       palette().color(QPalette::Highlight));
            p.fillRect(QRect(x + width + 6, area.bottom() - height(b.target), width, height(b.target)),
                       palette().color(QPalette::Midlight).darker(115));
            p.setPen(palette().color(QPalette::Text));
            // Reaches 20 pixels past the bar on both sides, so the number still fits over a narrow
            // bar.
            p.drawText(QRect(x - 20, area.bottom() - height(b.actual) - fm.height() - 2, width + 40, fm.height()),
                       Qt::AlignCenter, locale().toString(b.actual, 'f', 0));
            p.drawText(QRect(area.left() + static_cast<int>(i) * slot, area.bottom() + 6, slot, fm.height()),
                       Qt::AlignCenter, b.label);
        }
    }

private:
    std::vector<bar> m_bars;
};

} // namespace

u_quarterlyreport::u_quarterlyreport(QWidget* parent) : u_explorer(parent)
{
    moduletitle = tr("Quarterly report — Q4");
    QVBoxLayout* layout = of_pagelayout(
        this, tr("Revenue by region"),
        tr("This module gives the title bar its own text, <i>Quarterly report — Q4</i>, instead of the "
           "tree's label. Figures in thousands; the pale bars are the targets."));

    std::vector<bar> regions{{tr("North"), 412, 380},
                             {tr("South"), 298, 330},
                             {tr("East"), 505, 450},
                             {tr("West"), 366, 360},
                             {tr("Online"), 259, 200}};
    double actual = 0;
    double target = 0;
    // The totals have to be taken before the list is moved into the chart below.
    for (const bar& b : regions) {
        actual += b.actual;
        target += b.target;
    }
    const QLocale locale;
    // toString writes a minus but no plus, so the plus is added here. 1840 against 1720 is 6.98
    // percent, shown as +7; equal totals would show +0.
    const QString change = (actual >= target ? locale.positiveSign() : QString()) +
                           locale.toString((actual - target) / target * 100, 'f', 0);
    layout->addWidget(new barchart(std::move(regions), this), 1);
    // The sentence about South is fixed text, not derived from the list: it holds for 298 against
    // 330 and has to be changed along with the figures.
    auto* summary = new QLabel(tr("<b>Total %1</b> against a target of %2 (%3 %). South is the only region below "
                                  "target.")
                                   .arg(locale.toString(actual, 'f', 0), locale.toString(target, 'f', 0), change),
                               this);
    summary->setTextFormat(Qt::RichText);
    layout->addWidget(summary);
}

QString u_quarterlyreport::ke_getstatustext()
{
    return tr("Q4, all regions");
}

ZEMEXP_REGISTER_MODULE(u_quarterlyreport)
