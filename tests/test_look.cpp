#include "explorerfixture.h"

#include <zemexp/framework/drawniconengine.h>
#include <zemexp/framework/dropdownbutton.h>
#include <zemexp/framework/sheettabbar.h>
#include <zemexp/framework/u_icon.h>
#include <zemexp/modules/u_explorer_invalid.h>

#include <QHash>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>

using namespace zemexp;
using namespace zemexp::test;

namespace {

QPalette darkpalette()
{
    QPalette p;
    const QColor window(45, 45, 48);
    const QColor text(230, 230, 230);
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, QColor(30, 30, 32));
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, window);
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Light, QColor(70, 70, 74));
        p.setColor(g, QPalette::Midlight, QColor(60, 60, 64));
        p.setColor(g, QPalette::Mid, QColor(38, 38, 40));
        p.setColor(g, QPalette::Dark, QColor(25, 25, 27));
        p.setColor(g, QPalette::Shadow, Qt::black);
        p.setColor(g, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, window);
        p.setColor(g, QPalette::ToolTipText, text);
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::Window, window);
    p.setColor(QPalette::Disabled, QPalette::Button, window);
    return p;
}

// The application palette for one scope; widgets created inside it take it up.
class palettescope {
public:
    explicit palettescope(const QPalette& p) : m_old(QApplication::palette()) { QApplication::setPalette(p); }
    ~palettescope() { QApplication::setPalette(m_old); }
    palettescope(const palettescope&) = delete;
    palettescope& operator=(const palettescope&) = delete;

private:
    QPalette m_old;
};

// The most frequent colour of an area: what a glyph is drawn on.
QColor backgroundof(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000U];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// The strongest contrast any pixel of the picture has against its background.
qreal strongestcontrast(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QColor background = backgroundof(image);
    qreal best = 1.0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = qMax(best, drawniconengine::of_contrast(QColor::fromRgb(image.pixel(x, y)), background));
    return best;
}

QImage grabof(QWidget* w, QRect area = {})
{
    return w->grab(area.isValid() ? area : w->rect()).toImage();
}

// Home, a missing class, and a folder with two children, all opened in order.
struct desk {
    desk()
    {
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("HOME"));
        t.add(0, 2, QStringLiteral("Missing"), QStringLiteral("u_not_installed"), 2.0, {}, QStringLiteral("STOP"),
              QStringLiteral("STOP"));
        t.add(0, 3, QStringLiteral("Folder"), QStringLiteral("u_explorer_folders"), 3.0, {}, QStringLiteral("FOLDER"));
        t.add(3, 4, QStringLiteral("Child one"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("TABLE"));
        t.add(3, 5, QStringLiteral("Child two"), QStringLiteral("u_rec"), 2.0, {}, QStringLiteral("CHART"));
        w.populate(t);
        for (const char* l : {"Missing", "Folder"})
            QVERIFY(clickitem(w.tree, w.handle(QString::fromLatin1(l))));
        QApplication::processEvents();
    }
    explorerwindow w;
};

} // namespace

class test_look : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    void contrastOfColours_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(90, 30, 200) << QColor(90, 30, 200) << 1.0;
        QTest::newRow("order does not matter") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("mid grey on white") << QColor(119, 119, 119) << QColor(Qt::white) << 4.48;
    }
    void contrastOfColours()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        QVERIFY2(qAbs(drawniconengine::of_contrast(a, b) - ratio) < 0.02,
                 qPrintable(QString::number(drawniconengine::of_contrast(a, b))));
        // Lifting a colour to a wanted contrast reaches it, on dark and on light backgrounds.
        for (const QColor bg : {QColor(45, 45, 48), QColor(250, 250, 250), QColor(128, 128, 128)})
            QVERIFY(drawniconengine::of_contrast(drawniconengine::of_withcontrast(a, bg, 3.0), bg) >= 3.0);
    }

    void glyphsStandOutInADarkPalette_data()
    {
        QTest::addColumn<QString>("what");
        for (const char* w : {"title close glyph", "tab close button", "corner close button", "tab list arrow",
                              "back drop-down arrow", "placeholder stop icon", "drawn info icon",
                              "drawn warning icon", "title image"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void glyphsStandOutInADarkPalette()
    {
        QFETCH(QString, what);
        const palettescope dark(darkpalette());
        desk d;
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("Missing"))));
        QApplication::processEvents();
        QImage picture;
        if (what == QStringLiteral("title close glyph")) {
            picture = grabof(d.w.title->of_glyph());
        } else if (what == QStringLiteral("tab close button")) {
            picture = grabof(d.w.sheets->of_tabbar()->closebutton(0));
        } else if (what == QStringLiteral("corner close button")) {
            picture = grabof(d.w.sheets->of_menubutton());
        } else if (what == QStringLiteral("tab list arrow")) {
            picture = grabof(d.w.sheets->of_tablistbutton());
        } else if (what == QStringLiteral("back drop-down arrow")) {
            auto* back = qobject_cast<dropdownbutton*>(d.w.toolbar->of_getbutton(n_explorer::back_button));
            QVERIFY(back && back->isEnabled());
            picture = grabof(back, back->of_arrowrect());
        } else if (what == QStringLiteral("placeholder stop icon")) {
            auto* missing = qobject_cast<u_explorer_invalid*>(d.w.explorer->of_getcurrentmodule());
            QVERIFY(missing);
            picture = grabof(missing->uo_1);
        } else if (what == QStringLiteral("title image")) {
            picture = grabof(d.w.title->of_headerimage());
        } else {
            // A drawn icon on a label in the window, as a host shows one.
            QLabel label(d.w.window.get());
            const auto s = what.contains(QStringLiteral("info")) ? drawniconengine::shape::info
                                                                 : drawniconengine::shape::warning;
            label.setPixmap(drawniconengine::of_icon(s).pixmap(QSize(32, 32)));
            label.resize(48, 48);
            label.setAutoFillBackground(true);
            label.show();
            picture = grabof(&label);
        }
        QVERIFY(!picture.isNull());
        picture.save(QStringLiteral("/tmp/look/%1.png").arg(what));
        const qreal contrast = strongestcontrast(picture);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1: contrast %2").arg(what).arg(contrast)));
    }
};

ZEMEXP_TEST_MAIN(test_look)
#include "test_look.moc"
