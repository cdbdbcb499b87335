#include "explorerfixture.h"

#include <zemexp/framework/drawniconengine_p.h>
#include <zemexp/framework/dropdownbutton_p.h>
#include <zemexp/framework/elidedlabel_p.h>
#include <zemexp/framework/n_svc_menu.h>
#include <zemexp/framework/sheettabbar_p.h>
#include <zemexp/framework/u_icon.h>
#include <zemexp/framework/u_svc_st.h>
#include <zemexp/modules/cmode.h>
#include <zemexp/modules/u_explorer_invalid.h>

#include <QAccessible>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QHash>
#include <QHelpEvent>
#include <QScreen>
#include <QMenu>
#include <QLabel>
#include <QTabBar>
#include <QToolButton>
#include <QToolTip>

#include <climits>
#include <utility>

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

// Home, A, B, C, each opened in that order (tabs 1..4 and slots 1..4 alike).
struct strip {
    strip()
    {
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0, {}, QStringLiteral("HOME"));
        t.add(0, 2, QStringLiteral("A"), QStringLiteral("u_rec"), 2.0, {}, QStringLiteral("TABLE"));
        t.add(0, 3, QStringLiteral("B"), QStringLiteral("u_rec"), 3.0, {}, QStringLiteral("CHART"));
        t.add(0, 4, QStringLiteral("C"), QStringLiteral("u_rec"), 4.0);
        w.populate(t);
        for (const char* l : {"A", "B", "C"})
            QVERIFY(clickitem(w.tree, w.handle(QString::fromLatin1(l))));
    }
    QStringList tabs() const
    {
        QStringList t;
        for (int i = 0; i < w.sheets->count(); ++i)
            t << w.sheets->tabText(i);
        return t;
    }
    QString selected() const { return w.label(w.tree->of_selecteditem()); }
    // A user's drag of tab `from` onto the middle of tab `to` (1-based), in small steps.
    void drag(int from, int to)
    {
        QTabBar* bar = w.sheets->tabBar();
        const QPoint start = bar->tabRect(from - 1).center();
        const QPoint end = bar->tabRect(to - 1).center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, start);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(bar, start + (end - start) * i / 10);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, end);
        QApplication::processEvents();
    }
    explorerwindow w;
};

// The horizontal extent, in `ref`'s coordinates, of what is drawn in `w` (every pixel that is not
// its background); an empty range when nothing is.
std::pair<int, int> ink(QWidget* w, QWidget* ref)
{
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor background = backgroundof(image);
    const qreal ratio = image.devicePixelRatio();
    int left = INT_MAX;
    int right = INT_MIN;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (drawniconengine::of_contrast(QColor::fromRgb(image.pixel(x, y)), background) > 1.5) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    if (left > right)
        return {0, -1};
    const int origin = w->mapTo(ref, QPoint(0, 0)).x();
    return {origin + int(left / ratio), origin + int(right / ratio)};
}

// The application's layout direction for one scope.
class directionscope {
public:
    explicit directionscope(Qt::LayoutDirection d) { QApplication::setLayoutDirection(d); }
    ~directionscope() { QApplication::setLayoutDirection(Qt::LeftToRight); }
    directionscope(const directionscope&) = delete;
    directionscope& operator=(const directionscope&) = delete;
};

QRect geometryin(const QWidget* w, const QWidget* ref)
{
    return {w->mapTo(ref, QPoint(0, 0)), w->size()};
}

// Every visible label, button and icon of `pane` lies inside the pane and shows all of its text:
// no narrower than it needs, no lower than its text needs at its width.
QString clipped(QWidget* pane)
{
    QStringList faults;
    const QRect area = pane->rect();
    const auto check = [&](QWidget* w, const QString& what) {
        if (!w->isVisibleTo(pane))
            return;
        const QRect r = geometryin(w, pane);
        if (!area.contains(r))
            faults << QStringLiteral("%1 reaches outside (%2,%3 %4x%5)")
                          .arg(what)
                          .arg(r.x())
                          .arg(r.y())
                          .arg(r.width())
                          .arg(r.height());
        const QSize need = w->minimumSizeHint().isValid() ? w->minimumSizeHint() : w->sizeHint();
        if (auto* e = qobject_cast<elidedlabel*>(w); e && e->of_iselided()) {
            faults << QStringLiteral("%1 is cut short").arg(what);
        } else if (auto* l = qobject_cast<QLabel*>(w); l && l->wordWrap()) {
            if (l->heightForWidth(l->width()) > l->height())
                faults << QStringLiteral("%1 is cut at the bottom").arg(what);
        } else if (w->width() < need.width() || w->height() < need.height()) {
            faults << QStringLiteral("%1 is %2x%3, needs %4x%5")
                          .arg(what)
                          .arg(w->width())
                          .arg(w->height())
                          .arg(need.width())
                          .arg(need.height());
        }
    };
    for (QLabel* l : pane->findChildren<QLabel*>()) {
        if (!l->text().isEmpty() || !l->pixmap().isNull())
            check(l, l->text().isEmpty() ? l->objectName() + QStringLiteral("picture") : l->text());
    }
    for (QAbstractButton* b : pane->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QTabBar*>(b->parentWidget())) // the tab bar scrolls its own buttons
            check(b, b->text().isEmpty() ? b->toolTip() : b->text());
    }
    return faults.join(QStringLiteral("; "));
}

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
        for (const char* w :
             {"title close glyph", "tab close button", "corner close button", "tab list arrow", "back drop-down arrow",
              "placeholder stop icon", "drawn info icon", "drawn warning icon", "title image"})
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

    // The strip's scroll arrows, in a dark palette and a light one: big enough to find and in a
    // colour that stands out, also the one disabled at the end of the strip (dimmer, still there).
    void scrollArrowsStandOutInEveryPalette_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<double>("contrast"); // the least the arrow's strongest pixel has
        QTest::newRow("dark, enabled") << true << true << 4.5;
        QTest::newRow("dark, disabled at the end") << true << false << 2.8;
        QTest::newRow("light, enabled") << false << true << 4.5;
        QTest::newRow("light, disabled at the end") << false << false << 2.8;
    }
    void scrollArrowsStandOutInEveryPalette()
    {
        QFETCH(bool, dark);
        QFETCH(bool, enabled);
        QFETCH(double, contrast);
        const palettescope scope(dark ? darkpalette() : QApplication::palette());
        strip s;
        s.w.window->resize(520, 500);
        for (int i = 0; i < 4; ++i)
            s.w.sheets->setTabText(i, s.w.sheets->tabText(i) + QStringLiteral(" with a long tab text"));
        QVERIFY(QTest::qWaitForWindowExposed(s.w.window.get()));
        QApplication::processEvents();
        QTabBar* bar = s.w.sheets->tabBar();
        QToolButton* arrow = nullptr;
        for (QToolButton* b : bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (b->isVisible() && b->isEnabled() == enabled)
                arrow = b;
        }
        QVERIFY2(arrow, "no such scroll arrow: the tabs fit");
        // Inside the button's frame, which is not the arrow.
        const QImage whole = grabof(arrow);
        const int frame = qRound(3 * whole.devicePixelRatio());
        const QImage picture =
            whole.copy(whole.rect().adjusted(frame, frame, -frame, -frame)).convertToFormat(QImage::Format_RGB32);
        const QColor background = backgroundof(picture);
        QRect drawn;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                if (drawniconengine::of_contrast(QColor::fromRgb(picture.pixel(x, y)), background) >= 2.0)
                    drawn |= QRect(x, y, 1, 1);
            }
        const qreal strongest = strongestcontrast(picture);
        QVERIFY2(strongest >= contrast, qPrintable(QStringLiteral("contrast %1").arg(strongest)));
        // At least three fifths of a line of text long and half as deep, whatever the scale.
        const qreal need = arrow->fontMetrics().height() * 0.6 * whole.devicePixelRatio();
        QVERIFY2(drawn.height() >= need && drawn.width() >= need / 2,
                 qPrintable(QStringLiteral("the arrow is %1x%2 pixels, needs %3 high")
                                .arg(drawn.width())
                                .arg(drawn.height())
                                .arg(need)));
    }

    // The close glyph is drawn once and then reused; a palette change while the tab is shown must
    // draw it again in the new colours, at any scale factor.
    void tabCloseGlyphFollowsAPaletteChange_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("scale factor 1") << 1.0;
        QTest::newRow("scale factor 1.5") << 1.5;
        QTest::newRow("scale factor 2") << 2.0;
    }
    void tabCloseGlyphFollowsAPaletteChange()
    {
        QFETCH(qreal, ratio);
        desk d;
        QWidget* button = d.w.sheets->of_tabbar()->closebutton(0);
        QVERIFY(button);
        const auto picture = [&] {
            QImage image(QSizeF(QSizeF(button->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(button->palette().color(QPalette::Window));
            button->render(&image, {}, {}, QWidget::DrawChildren);
            return image;
        };
        for (int twice = 0; twice < 2; ++twice) // the second picture comes from the kept one
            QVERIFY2(strongestcontrast(picture()) >= 3.0, "light palette");
        const QImage light = picture();
        {
            const palettescope dark(darkpalette());
            QApplication::processEvents();
            const QImage image = picture();
            QVERIFY2(strongestcontrast(image) >= 3.0,
                     qPrintable(QStringLiteral("dark palette: contrast %1").arg(strongestcontrast(image))));
        }
        QApplication::processEvents();
        QCOMPARE(picture(), light); // back to the first palette, the first picture
    }

    // Tab order and slot order part ways once a tab was dragged; every tab protocol must follow the
    // tabs the user sees, not the slots.
    void draggedTabsKeepEveryProtocol()
    {
        strip s;
        s.drag(1, 4); // Home to the end (pressing it selects it first)
        QCOMPARE(s.tabs(), (QStringList{"A", "B", "C", "Home"}));
        QCOMPARE(s.selected(), QStringLiteral("Home"));
        // Clicks: each tab brings its own module's item.
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(clicktab(s.w.sheets, i));
            QCOMPARE(s.selected(), s.tabs().at(i - 1));
            QCOMPARE(s.w.explorer->of_getcurrentmodule(), s.w.sheets->of_getobject(i));
        }
        // Ctrl+Tab walks the tabs as shown, wrapping round.
        QTest::keyClick(s.w.sheets->tabBar(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(s.selected(), QStringLiteral("A"));
        QTest::keyClick(s.w.sheets->tabBar(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(s.selected(), QStringLiteral("Home"));
        // The title and close protocol act on the module in the tab shown.
        QCOMPARE(s.w.title->of_getheadertext(), QStringLiteral("Home"));
    }

    void closeOthersAndCloseAllAfterADrag()
    {
        {
            strip s;
            s.drag(2, 4); // A to the end: Home, B, C, A
            QCOMPARE(s.tabs(), (QStringList{"Home", "B", "C", "A"}));
            s.w.explorer->of_closeothers(s.w.module(QStringLiteral("B")));
            QCOMPARE(s.tabs(), QStringList{"B"});
            QCOMPARE(s.selected(), QStringLiteral("B"));
        }
        {
            strip s;
            s.drag(1, 3); // Home into the middle: A, B, Home, C
            QCOMPARE(s.tabs(), (QStringList{"A", "B", "Home", "C"}));
            QCOMPARE(s.w.explorer->ke_closeallmodules(), 1);
            // Close-all keeps the module of the first slot, wherever its tab went.
            QCOMPARE(s.tabs(), QStringList{"Home"});
            QCOMPARE(s.selected(), QStringLiteral("Home"));
            QCOMPARE(s.w.explorer->of_getcurrentmodule(), s.w.sheets->of_getobject(1));
        }
    }

    void dragFollowsTheSelectionProtocol()
    {
        strip s;
        // A module that refuses to be left: pressing another tab is refused, so nothing moves.
        s.w.module(QStringLiteral("C"))->selectionchanginganswer = -1;
        s.drag(1, 3);
        QCOMPARE(s.tabs(), (QStringList{"Home", "A", "B", "C"}));
        QCOMPARE(s.selected(), QStringLiteral("C"));
        s.w.module(QStringLiteral("C"))->selectionchanginganswer = 1;
        // Switched off, a drag only selects.
        s.w.sheets->setallowtabreorder(false);
        s.drag(1, 3);
        QCOMPARE(s.tabs(), (QStringList{"Home", "A", "B", "C"}));
        QCOMPARE(s.selected(), QStringLiteral("Home"));
        s.w.sheets->setallowtabreorder(true);
        s.drag(1, 3);
        QCOMPARE(s.tabs(), (QStringList{"A", "B", "Home", "C"}));
    }

    void modifiedTabsCarryAMark()
    {
        strip s;
        QTabBar* bar = s.w.sheets->tabBar();
        recordingmodule* b = s.w.module(QStringLiteral("B"));
        const QImage before = bar->grab(s.w.sheets->of_tabbar()->modifiedmarkrect(2)).toImage();
        s.w.explorer->of_setmode(b, cmode::edit);
        QVERIFY(s.w.sheets->of_istabmodified(3));
        QCOMPARE(bar->tabText(2), QStringLiteral("B")); // the text stays; the tree has the marker
        QVERIFY(s.w.label(s.w.handle(QStringLiteral("B"))).endsWith(n_explorer::marker));
        QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(tabs && tabs->childCount() >= 4);
        QCOMPARE(tabs->child(2)->text(QAccessible::Description), QStringLiteral("Modified"));
        QCOMPARE(tabs->child(2)->text(QAccessible::Name), QStringLiteral("B"));
        QCOMPARE(tabs->child(1)->text(QAccessible::Description), QString());
        const QImage marked = bar->grab(s.w.sheets->of_tabbar()->modifiedmarkrect(2)).toImage();
        QVERIFY(marked != before);
        // The mark travels with its tab.
        s.drag(3, 1);
        QCOMPARE(s.tabs(), (QStringList{"B", "Home", "A", "C"}));
        QVERIFY(s.w.sheets->of_istabmodified(1));
        QVERIFY(!s.w.sheets->of_istabmodified(3));
        // Switched off, nothing is drawn; back to normal, the mark and the description go.
        const QRect mark = s.w.sheets->of_tabbar()->modifiedmarkrect(0);
        const QImage shown = bar->grab(mark).toImage();
        s.w.sheets->setshowmodified(false);
        QVERIFY(bar->grab(mark).toImage() != shown);
        s.w.sheets->setshowmodified(true);
        s.w.explorer->of_setmode(b, cmode::normal);
        QVERIFY(!s.w.sheets->of_istabmodified(1));
        QCOMPARE(tabs->child(0)->text(QAccessible::Description), QString());
    }

    // The mark of a modified tab is plain to see: about three quarters of a line of text across at
    // any font size, in the accent colour, in a room of its own at the tab's leading end (the tab
    // widens for it, nothing of the tab is under it), level with the text, away from the close
    // button.
    void modifiedMarkIsPlainToSee_data()
    {
        QTest::addColumn<qreal>("fontscale"); // before the tab is marked
        QTest::addColumn<qreal>("laterscale"); // while it is marked
        QTest::addColumn<int>("direction");
        QTest::newRow("default font") << 1.0 << 1.0 << int(Qt::LeftToRight);
        QTest::newRow("twice the font") << 2.0 << 2.0 << int(Qt::LeftToRight);
        QTest::newRow("font grows while marked") << 1.0 << 2.0 << int(Qt::LeftToRight);
        QTest::newRow("right to left") << 1.0 << 1.0 << int(Qt::RightToLeft);
    }
    void modifiedMarkIsPlainToSee()
    {
        QFETCH(qreal, fontscale);
        QFETCH(qreal, laterscale);
        QFETCH(int, direction);
        const directionscope scope{Qt::LayoutDirection(direction)};
        strip s;
        QFont font = s.w.sheets->font();
        const qreal points = font.pointSizeF();
        font.setPointSizeF(points * fontscale);
        s.w.sheets->setFont(font);
        QVERIFY(QTest::qWaitForWindowExposed(s.w.window.get()));
        QApplication::processEvents();
        sheettabbar* bar = s.w.sheets->of_tabbar();
        const int width = bar->tabRect(2).width();
        QVERIFY(bar->modifiedmarkrect(2).isEmpty());
        s.w.explorer->of_setmode(s.w.module(QStringLiteral("B")), cmode::edit);
        font.setPointSizeF(points * laterscale);
        s.w.sheets->setFont(font);
        QApplication::processEvents();

        const QRect tab = bar->tabRect(2);
        const QRect mark = bar->modifiedmarkrect(2);
        const int line = bar->fontMetrics().height();
        QVERIFY2(qMin(mark.width(), mark.height()) >= 0.7 * line,
                 qPrintable(QStringLiteral("a mark of %1 pixels beside a line of %2").arg(mark.width()).arg(line)));
        QVERIFY(tab.contains(mark));
        QVERIFY2(qAbs(mark.center().y() - tab.center().y()) <= line / 4, "the mark is not level with the text");
        if (laterscale == fontscale)
            QVERIFY2(tab.width() >= width + mark.width(), "the tab did not make room for its mark");
        const bool rtl = direction == int(Qt::RightToLeft);
        QVERIFY2(rtl ? mark.center().x() > tab.center().x() : mark.center().x() < tab.center().x(),
                 "the mark is not at the tab's leading end");
        QVERIFY(!mark.intersects(bar->closebutton(2)->geometry()));
        const qreal contrast = strongestcontrast(bar->grab(mark.adjusted(-2, -2, 2, 2)).toImage());
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("contrast %1").arg(contrast)));
        // A click on the mark is a click on its tab.
        QVERIFY(bar->childAt(mark.center()) == nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, mark.center());
        QCOMPARE(s.selected(), QStringLiteral("B") + n_explorer::marker);
    }

    void tabListAndScrollArrowsBesideTheCorner()
    {
        strip s;
        s.w.sheets->setshowmenubutton(true); // the corner holds both buttons
        s.w.window->resize(520, 500);
        for (int i = 0; i < 4; ++i) // long texts, so the tabs do not fit
            s.w.sheets->setTabText(i, s.w.sheets->tabText(i) + QStringLiteral(" with a long tab text"));
        QApplication::processEvents();
        QTabBar* bar = s.w.sheets->tabBar();
        QWidget* corner = s.w.sheets->cornerWidget(Qt::TopRightCorner);
        QVERIFY(corner && corner->isVisible());
        const QRect cornerrect(corner->mapTo(s.w.sheets.data(), QPoint(0, 0)), corner->size());
        int arrows = 0;
        for (QToolButton* b : bar->findChildren<QToolButton*>()) {
            if (!b->isVisible())
                continue;
            ++arrows;
            const QRect r(b->mapTo(s.w.sheets.data(), QPoint(0, 0)), b->size());
            QVERIFY2(!r.intersects(cornerrect), "a scroll arrow lies over the corner buttons");
        }
        QVERIFY2(arrows >= 2, "the tabs fit: no scroll arrows to check");
        QVERIFY(s.w.sheets->of_tablistbutton()->isVisible());
        QVERIFY(!QRect(s.w.sheets->of_tablistbutton()->mapTo(s.w.sheets.data(), QPoint(0, 0)),
                       s.w.sheets->of_tablistbutton()->size())
                     .intersects(QRect(s.w.sheets->of_menubutton()->mapTo(s.w.sheets.data(), QPoint(0, 0)),
                                       s.w.sheets->of_menubutton()->size())));

        // The list names every open module in tab order; choosing one goes through the protocol.
        QTest::mouseClick(s.w.sheets->of_tablistbutton(), Qt::LeftButton);
        QMenu* menu = s.w.sheets->of_tablistmenu();
        QVERIFY(menu && menu->isVisible());
        QCOMPARE(menutexts(menu), s.tabs());
        QVERIFY(menu->actions().at(3)->isChecked());
        s.w.module(QStringLiteral("C"))->selectionchanginganswer = -1;
        menu->actions().at(1)->trigger();
        menu->close();
        QCOMPARE(s.selected(), QStringLiteral("C"));
        s.w.module(QStringLiteral("C"))->selectionchanginganswer = 1;
        QTest::mouseClick(s.w.sheets->of_tablistbutton(), Qt::LeftButton);
        menu = s.w.sheets->of_tablistmenu();
        menu->actions().at(1)->trigger();
        menu->close();
        QCOMPARE(s.selected(), QStringLiteral("A"));
    }

    void tabStripShowsItsFocus()
    {
        strip s;
        QTabBar* bar = s.w.sheets->tabBar();
        const QRect current = bar->tabRect(bar->currentIndex());
        s.w.tree->setFocus();
        QApplication::processEvents();
        const QImage unfocused = bar->grab(current).toImage();
        QTest::keyClick(s.w.tree, Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), bar);
        QApplication::processEvents();
        QVERIFY2(bar->grab(current).toImage() != unfocused, "the focused strip looks as before");
    }

    void popupPosition_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<QPoint>("anchor");
        QTest::addColumn<QPoint>("topleft");
        // A 200x100 menu on an 800x600 screen.
        QTest::newRow("left to right: top-left at the anchor")
            << int(Qt::LeftToRight) << QPoint(100, 50) << QPoint(100, 50);
        QTest::newRow("right to left: top-right at the anchor")
            << int(Qt::RightToLeft) << QPoint(500, 50) << QPoint(300, 50);
        QTest::newRow("past the right edge") << int(Qt::LeftToRight) << QPoint(700, 50) << QPoint(600, 50);
        QTest::newRow("right to left past the left edge") << int(Qt::RightToLeft) << QPoint(120, 50) << QPoint(0, 50);
        QTest::newRow("right to left, anchor beyond the screen")
            << int(Qt::RightToLeft) << QPoint(1200, 50) << QPoint(600, 50);
        QTest::newRow("below the bottom") << int(Qt::LeftToRight) << QPoint(10, 580) << QPoint(10, 500);
    }
    void popupPosition()
    {
        QFETCH(int, direction);
        QFETCH(QPoint, anchor);
        QFETCH(QPoint, topleft);
        QCOMPARE(n_svc_menu::of_popupposition(QSize(200, 100), anchor, Qt::LayoutDirection(direction),
                                              QRect(0, 0, 800, 600)),
                 topleft);
    }

    // Under a right-to-left layout every pane mirrors: what leads on the left leads on the right.
    void rightToLeftMirrorsEveryPane()
    {
        const directionscope rtl(Qt::RightToLeft);
        desk d;
        QWidget* win = d.w.window.get();
        d.w.window->resize(1000, 700);
        QVERIFY(QTest::qWaitForWindowExposed(win));
        QApplication::processEvents();
        QVERIFY(win->isRightToLeft());

        // Title bar: the image at the right, the text right beside it, the glyph at the far left.
        const QRect image = geometryin(d.w.title->of_headerimage(), win);
        const auto text = ink(d.w.title->of_headerlabel(), win);
        QVERIFY(text.first <= text.second);
        QVERIFY2(image.left() > text.second && image.left() - text.second < 24,
                 qPrintable(QStringLiteral("image at %1, text ends at %2").arg(image.left()).arg(text.second)));
        QVERIFY(geometryin(d.w.title->of_glyph(), win).right() < text.first);

        // Toolbar: Back first from the right, then Forward.
        const QRect back = geometryin(d.w.toolbar->of_getbutton(n_explorer::back_button), win);
        const QRect forward = geometryin(d.w.toolbar->of_getbutton(n_explorer::forward_button), win);
        QVERIFY(back.left() > forward.right());
        QVERIFY(back.right() > win->width() - 40);

        // Tabs from the right.
        QTabBar* bar = d.w.sheets->tabBar();
        QVERIFY(bar->tabRect(0).left() > bar->tabRect(1).right());

        // Status bar: "Ready" at the right.
        const auto ready = ink(d.w.status->of_panel(1), win);
        QVERIFY(ready.first <= ready.second);
        QVERIFY2(ready.second > win->width() - 60, qPrintable(QString::number(ready.second)));

        // The placeholder: the icon at the right, the heading beside it, the caption before the name.
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("Missing"))));
        QApplication::processEvents();
        auto* missing = qobject_cast<u_explorer_invalid*>(d.w.explorer->of_getcurrentmodule());
        QVERIFY(missing);
        const QRect icon = geometryin(missing->uo_1, win);
        const auto heading = ink(missing->st_1, win);
        const auto caption = ink(missing->st_2, win);
        const auto name = ink(missing->st_classname, win);
        QVERIFY(icon.left() > heading.second && icon.left() - heading.second < 60);
        QVERIFY(caption.first > name.second);
        QVERIFY(qAbs(caption.second - heading.second) < 4); // both start at the same edge

        // The folder module lists its children from the right.
        QVERIFY(clickitem(d.w.tree, d.w.handle(QStringLiteral("Folder"))));
        QApplication::processEvents();
        auto* list = d.w.explorer->of_getcurrentmodule()->findChild<QAbstractItemView*>();
        QVERIFY(list && list->model()->rowCount() == 2);
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QVERIFY2(first.left() > second.right(), "the first child is not at the right");
        QVERIFY(first.right() > list->viewport()->width() - 120);

        // The Back menu opens under Back, its right edge at the button's, inside the screen.
        QVERIFY(pressarrow(d.w.toolbar, n_explorer::back_button));
        QMenu* menu = openmenu();
        QVERIFY(menu);
        QVERIFY(menu->isRightToLeft());
        const QRect screen = menu->screen()->availableGeometry();
        QWidget* b = d.w.toolbar->of_getbutton(n_explorer::back_button);
        const int wanted = qMin(b->mapToGlobal(QPoint(b->width(), 0)).x(), screen.right() + 1);
        QCOMPARE(menu->geometry().right() + 1, wanted);
        QVERIFY(screen.contains(menu->geometry()));
        QCOMPARE(menu->geometry().top(), b->mapToGlobal(QPoint(0, b->height())).y());
        menu->close();
    }

    // Each tab's close button lies on its own tab, at the tab's trailing end, whichever direction
    // the window had when the tabs were laid out and whatever it has now.
    void closeButtonsSitOnTheirTabs_data()
    {
        QTest::addColumn<int>("opened");  // the direction the tabs were opened in
        QTest::addColumn<int>("shown");   // the direction they are looked at in
        QTest::addColumn<bool>("crowded"); // more tabs than the strip has room for
        const int ltr = int(Qt::LeftToRight);
        const int rtl = int(Qt::RightToLeft);
        QTest::newRow("left to right") << ltr << ltr << false;
        QTest::newRow("right to left") << rtl << rtl << false;
        QTest::newRow("turned right to left while open") << ltr << rtl << false;
        QTest::newRow("turned back to left to right") << rtl << ltr << false;
        QTest::newRow("right to left, scrolled") << rtl << rtl << true;
        QTest::newRow("turned right to left, scrolled") << ltr << rtl << true;
    }
    void closeButtonsSitOnTheirTabs()
    {
        QFETCH(int, opened);
        QFETCH(int, shown);
        QFETCH(bool, crowded);
        const directionscope before{Qt::LayoutDirection(opened)};
        strip s;
        s.w.window->resize(crowded ? 520 : 1000, 500);
        if (crowded) {
            for (int i = 0; i < 4; ++i)
                s.w.sheets->setTabText(i, s.w.sheets->tabText(i) + QStringLiteral(" with a long tab text"));
        }
        QVERIFY(QTest::qWaitForWindowExposed(s.w.window.get()));
        QApplication::processEvents();
        const directionscope after{Qt::LayoutDirection(shown)};
        QApplication::processEvents();
        sheettabbar* bar = s.w.sheets->of_tabbar();
        QCOMPARE(bar->layoutDirection(), Qt::LayoutDirection(shown));
        if (crowded) { // the last one current, so the strip has scrolled
            QVERIFY(clicktab(s.w.sheets, 4));
            QApplication::processEvents();
        }
        const bool rtl = shown == int(Qt::RightToLeft);
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            QWidget* button = bar->closebutton(i);
            QVERIFY(button);
            const QRect at = button->geometry();
            QVERIFY2(tab.contains(at), qPrintable(QStringLiteral("tab %1 at %2..%3, its close button at %4..%5")
                                                      .arg(i + 1)
                                                      .arg(tab.left())
                                                      .arg(tab.right())
                                                      .arg(at.left())
                                                      .arg(at.right())));
            QVERIFY2(rtl ? at.center().x() < tab.center().x() : at.center().x() > tab.center().x(),
                     "the close button is not at the tab's trailing end");
        }
        // The button the user sees on the current tab is the one that closes it.
        const int current = bar->currentIndex();
        const QString text = bar->tabText(current);
        QWidget* hit = bar->childAt(bar->closebutton(current)->geometry().center());
        QCOMPARE(hit, bar->closebutton(current));
        QTest::mouseClick(hit, Qt::LeftButton);
        QApplication::processEvents();
        QCOMPARE(bar->count(), 3);
        QVERIFY(!s.tabs().contains(text));
    }

    void placeholderReadableInSmallTabs_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("direction");
        QTest::newRow("400x300") << QSize(400, 300) << 0 << int(Qt::LeftToRight);
        QTest::newRow("400x300 right to left") << QSize(400, 300) << 0 << int(Qt::RightToLeft);
        QTest::newRow("800x600") << QSize(800, 600) << 0 << int(Qt::LeftToRight);
        QTest::newRow("800x600, 16-point text") << QSize(800, 600) << 16 << int(Qt::LeftToRight);
        QTest::newRow("400x300, 12-point text") << QSize(400, 300) << 12 << int(Qt::LeftToRight);
        QTest::newRow("1600x1000") << QSize(1600, 1000) << 0 << int(Qt::LeftToRight);
    }
    void placeholderReadableInSmallTabs()
    {
        QFETCH(QSize, size);
        QFETCH(int, points);
        QFETCH(int, direction);
        const directionscope dir{Qt::LayoutDirection(direction)};
        u_explorer_invalid module;
        module.st_classname->setText(QStringLiteral("u_inventory_not_installed"));
        if (points > 0) {
            QFont f = module.font();
            f.setPointSize(points);
            module.setFont(f);
        }
        module.resize(size);
        module.show();
        QVERIFY(QTest::qWaitForWindowExposed(&module));
        QApplication::processEvents();
        QCOMPARE(module.size(), size);
        QCOMPARE(clipped(&module), QString());
        // The four controls never overlap, and the heading follows the text size.
        const QList<QWidget*> parts{module.uo_1, module.st_1, module.st_2, module.st_classname};
        for (qsizetype i = 0; i < parts.size(); ++i)
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                QVERIFY(!parts[i]->geometry().intersects(parts[j]->geometry()));
        QVERIFY(module.st_1->font().pointSizeF() >= 14.0);
        QVERIFY(module.st_1->font().pointSizeF() > module.font().pointSizeF());
    }

    // A long title or status text is cut short with "…" (the whole of it as the tooltip); it does
    // not widen its pane, squeeze the tree or push the window wider.
    void longTextsAreCutShortNotWidened()
    {
        const QString longtext = QStringLiteral("Northern region sales and distribution, every quarterly figure "
                                                "since the founding of the company, by branch and product line");
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, longtext, QStringLiteral("u_rec"), 2.0);
        w.populate(t);
        w.window->resize(720, 600);
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Home"))));
        QApplication::processEvents();
        const int narrowest = w.window->minimumSizeHint().width();
        const int treewidth = w.tree->width();

        QVERIFY(clickitem(w.tree, w.handle(longtext)));
        w.status->of_settext(1, longtext + QStringLiteral(" (status)"));
        QApplication::processEvents();
        QCOMPARE(w.title->of_getheadertext(), longtext);
        QCOMPARE(w.window->minimumSizeHint().width(), narrowest);
        QCOMPARE(w.window->width(), 720);
        QCOMPARE(w.tree->width(), treewidth);
        for (QLabel* label : {w.title->of_headerlabel(), w.status->of_panel(1)}) {
            auto* cut = qobject_cast<elidedlabel*>(label);
            QVERIFY(cut && cut->of_iselided());
            QVERIFY(label->geometry().right() < label->parentWidget()->width());
            // What the user sees ends in the ellipsis and holds the start of the text.
            QHelpEvent tip(QEvent::ToolTip, QPoint(4, 4), label->mapToGlobal(QPoint(4, 4)));
            QApplication::sendEvent(label, &tip);
            QTRY_COMPARE(QToolTip::text(), label->text());
            QToolTip::hideText();
        }
        // Short again: the whole text, no ellipsis.
        QVERIFY(clickitem(w.tree, w.handle(QStringLiteral("Home"))));
        QApplication::processEvents();
        QVERIFY(!qobject_cast<elidedlabel*>(w.title->of_headerlabel())->of_iselided());
    }

    void everyPaneReadableAt800x600()
    {
        desk d;
        d.w.window->resize(800, 600);
        QApplication::processEvents();
        QCOMPARE(d.w.window->size(), QSize(800, 600));
        for (const char* item : {"Missing", "Folder", "Home"}) {
            QVERIFY(clickitem(d.w.tree, d.w.handle(QString::fromLatin1(item))));
            QApplication::processEvents();
            for (QWidget* pane : QList<QWidget*>{d.w.toolbar, d.w.title, d.w.status, d.w.explorer->of_getcurrentmodule()})
                QVERIFY2(clipped(pane).isEmpty(),
                         qPrintable(QStringLiteral("%1 in %2: %3")
                                        .arg(QString::fromLatin1(pane->metaObject()->className()),
                                             QString::fromLatin1(item), clipped(pane))));
            // The tree and the strip keep room for their content.
            QVERIFY(d.w.tree->width() >= 120 && d.w.sheets->width() >= 400);
        }
    }
};

ZEMEXP_TEST_MAIN(test_look)
#include "test_look.moc"
