/*
 * Builds the common top of a module page (heading, optional muted explanation, sunken rule) and
 * returns the page's layout for the caller to fill underneath. The page must not have a layout
 * yet.
 */
#include "modulepage.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

QVBoxLayout* of_pagelayout(QWidget* page, const QString& heading, const QString& blurb)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 20, 28, 20);
    layout->setSpacing(10);

    auto* title = new QLabel(heading, page);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    layout->addWidget(title);

    if (!blurb.isEmpty()) {
        auto* text = new QLabel(blurb, page);
        text->setWordWrap(true);
        text->setTextFormat(Qt::RichText);
        QPalette muted = text->palette();
        const QColor ink = muted.color(QPalette::WindowText);
        const QColor paper = muted.color(QPalette::Window);
        // Two parts text colour to one part background, so it suits light and dark palettes: black
        // on white gives 85 per channel, white on black 170.
        muted.setColor(QPalette::WindowText,
                       QColor((ink.red() * 2 + paper.red()) / 3, (ink.green() * 2 + paper.green()) / 3,
                              (ink.blue() * 2 + paper.blue()) / 3));
        text->setPalette(muted);
        layout->addWidget(text);
    }

    auto* rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);
    layout->addSpacing(4);
    return layout;
}
