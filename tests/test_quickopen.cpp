/*
 * Tests the quick-open palette at three depths: whole explorer windows driven by keys and clicks,
 * the search index over a bare tree, and the matcher and row delegate by themselves. The shop
 * fixture builds a window with ten modules and reads the palette back as one string of rows, while
 * bare fills a tree from short text lines, so that a ranking case fits on a line. Several tests
 * compare a quick way with a plain one: an index typed into with a fresh one, chunked reading with
 * a character loop, the delegate's kept texts with a row shaped anew. Counts of paints, layouts
 * and elisions check the work saved, which equal results alone would not show.
 */
#include "explorerfixture.h"

#include <zemexp/controller/exploreractions.h>
#include <zemexp/controller/explorerquickopen_p.h>
#include <zemexp/quickopen/fuzzymatcher_p.h>
#include <zemexp/quickopen/quickopendelegate_p.h>
#include <zemexp/quickopen/quickopenindex_p.h>
#include <zemexp/quickopen/quickopenmodel_p.h>
#include <zemexp/quickopen/quickopenpopup_p.h>
#include <zemexp/framework/treemodel_p.h>
#include <zemexp/history/n_explorer_navigator.h>
#include <zemexp/library/translations.h>
#include <zemexp/modules/cmode.h>

#include <QAccessible>
#include <QAction>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextLayout>
#include <QScopeGuard>
#include <QTabBar>
#include <QTranslator>

#include <algorithm>
#include <random>

using namespace zemexp;
using namespace zemexp::test;

namespace {

// Counts one kind of event a widget receives.
class eventcount : public QObject {
public:
    // Counting starts with construction, so build the counter after the events that are not meant
    // to count have been delivered. It must stay alive as long as the count is read; Qt drops the
    // filter when the counter is destroyed.
    eventcount(QWidget* watched, QEvent::Type type) : m_watched(watched), m_type(type)
    {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The watched widget is held by a QPointer, which turns null when the widget goes, so a
        // late event cannot be compared with a dangling pointer.
        if (watched == m_watched && event->type() == m_type)
            ++count;
        // Returning false passes the event on, so the widget still paints and lays itself out as
        // it would uncounted.
        return false;
    }
    int count = 0;

private:
    QPointer<QWidget> m_watched;
    QEvent::Type m_type;
};

// A quick-open row drawn the plain way, each text shaped where it is drawn: the picture the
// delegate must keep drawing (no picture here).
void drawrowplainly(QPainter* painter, QStyleOptionViewItem opt, const QList<int>& highlight, const QString& path)
{
    // Colours come from the palette's Normal group whatever the option's state says. In a selected
    // row the matched letters share the text colour, so bold type alone marks them there.
    const bool selected = (opt.state & QStyle::State_Selected) != 0;
    const QColor text = opt.palette.color(QPalette::Normal, selected ? QPalette::HighlightedText : QPalette::Text);
    const QColor matchedcolour = selected ? text : opt.palette.color(QPalette::Normal, QPalette::Link);
    QColor pathcolour = text;
    // The path is the text colour made translucent, stronger on a selection: 0.75 against 0.55. It
    // therefore blends with whatever the style painted beneath, which is why that has to be drawn
    // first.
    pathcolour.setAlphaF(selected ? 0.75F : 0.55F);
    const QString label = opt.text;
    // With the text taken out, the style draws the background and the selection but no label. Left
    // in, the label would appear twice, once from the style and once from the layout below.
    opt.text.clear();
    opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    // Six pixels go at both ends and a further 22 at the leading edge, which is the right one in a
    // right-to-left row. A row 400 pixels wide leaves 388 and then 366 for label and path.
    QRect area = opt.rect.adjusted(6, 0, -6, 0);
    if (opt.direction == Qt::RightToLeft)
        area.setRight(area.right() - 22);
    else
        area.setLeft(area.left() + 22);
    painter->save();
    // The clip cuts off a label wider than the area, which is laid out without wrapping. It is set
    // after save, so that the restore at the end removes it.
    painter->setClipRect(area);
    QTextCharFormat matched;
    matched.setFontWeight(QFont::Bold);
    matched.setForeground(matchedcolour);
    QList<QTextLayout::FormatRange> runs;
    // Every highlighted position becomes a run of one character, in UTF-16 units of the label as
    // it is shown, so neighbouring matches are neighbouring runs and need no merging.
    for (const int p : highlight)
        runs.append({p, 1, matched});
    QTextLayout layout(label, opt.font, painter->device());
    QTextOption option;
    option.setTextDirection(opt.direction);
    option.setWrapMode(QTextOption::NoWrap);
    // The alignment is turned for the direction: left becomes right in a right-to-left row, so the
    // label starts at the leading edge there too.
    option.setAlignment(QStyle::visualAlignment(opt.direction, Qt::AlignLeft));
    layout.setTextOption(option);
    layout.setFormats(runs);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(area.width());
    layout.endLayout();
    // The width is capped at the area's. A label that fills the area leaves the path 12 pixels
    // less than nothing, a width of -12, and the width test further down then skips the path.
    const int labelwidth = std::min(qCeil(line.naturalTextWidth()), area.width());
    painter->setPen(text);
    // Centres the line in the row. Where the line is as tall as the font's height, a row from
    // rowoption has 8 pixels to spare and the label starts 4 below the top.
    const int y = area.top() + (area.height() - qCeil(line.height())) / 2;
    layout.draw(painter, QPointF(area.left(), y));
    QRect pathrect = area;
    if (opt.direction == Qt::RightToLeft)
        pathrect.setRight(area.right() - labelwidth - 12);
    else
        pathrect.setLeft(area.left() + labelwidth + 12);
    // The path needs more than three average characters of room; at exactly three it is left out,
    // since little but the ellipsis would be seen.
    if (pathrect.width() > opt.fontMetrics.averageCharWidth() * 3) {
        painter->setPen(pathcolour);
        // The path is cut at its left, which keeps the end of it: the nearest parents say more
        // about the module than the top of the tree does.
        painter->drawText(pathrect, int(QStyle::visualAlignment(opt.direction, Qt::AlignLeft | Qt::AlignVCenter)),
                          opt.fontMetrics.elidedText(path, Qt::ElideLeft, pathrect.width()));
    }
    painter->restore();
}

// A palette row's option as the list view gives it: a row of text a few pixels taller than a line.
QStyleOptionViewItem rowoption(const QWidget& view, int width)
{
    QStyleOptionViewItem opt;
    // Takes state, direction, palette and font metrics from the view as it is now, so a test sets
    // the view's direction and palette before asking for the option. The rectangle it also fills
    // in is replaced below.
    opt.initFrom(&view);
    opt.widget = &view;
    opt.rect = QRect(0, 0, width, view.fontMetrics().height() + 8);
    opt.decorationSize = QSize(16, 16);
    opt.features = QStyleOptionViewItem::HasDisplay;
    return opt;
}

QImage rowpicture(const QStyleOptionViewItem& opt, const std::function<void(QPainter*)>& draw, qreal ratio = 1)
{
    // The picture has ratio times the pixels in both directions, while the painter goes on
    // counting in the row's own units. A row of 300 by 24 at ratio 2 is an image of 600 by 48 that
    // is still drawn as 300 by 24.
    QImage image(opt.rect.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // Starts both pictures of a comparison from the same opaque ground. Smooth letter edges blend
    // with what lies beneath, so a differing or unset ground would show up as differing pixels.
    image.fill(opt.palette.color(QPalette::Base));
    QPainter painter(&image);
    // A painter on an image has no widget to take these from, so direction and font are handed
    // over from the option. Otherwise the application's defaults would apply.
    painter.setLayoutDirection(opt.direction);
    painter.setFont(opt.font);
    draw(&painter);
    return image;
}

// Home; Sales › (Orders › Order entry, Reorder points); Purchasing › (Back orders, Orders);
// Reports › Sales summary.
struct shop {
    // The arguments of add start with the parent's number, 0 for the top level, then the row's own
    // number and its label. Order entry is (3, 4), so it hangs under Orders, which is (2, 3). The
    // last argument rises among siblings in the order the tests expect. After the fill Home is the
    // open module, and several tests lean on that.
    shop()
    {
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("Sales"), QStringLiteral("u_rec"), 2.0);
        t.add(2, 3, QStringLiteral("Orders"), QStringLiteral("u_rec"), 1.0);
        t.add(3, 4, QStringLiteral("Order entry"), QStringLiteral("u_rec"), 1.0);
        t.add(2, 5, QStringLiteral("Reorder points"), QStringLiteral("u_rec"), 2.0);
        t.add(0, 6, QStringLiteral("Purchasing"), QStringLiteral("u_rec"), 3.0);
        t.add(6, 7, QStringLiteral("Back orders"), QStringLiteral("u_rec"), 1.0);
        t.add(6, 8, QStringLiteral("Orders"), QStringLiteral("u_rec"), 2.0);
        t.add(0, 9, QStringLiteral("Reports"), QStringLiteral("u_rec"), 4.0);
        t.add(9, 10, QStringLiteral("Sales summary"), QStringLiteral("u_rec"), 1.0);
        w.populate(t);
    }
    // Ctrl+K where the focus is, as the user presses it.
    void ctrlk()
    {
        // With no focus widget the key goes to the window itself, so the shortcut can be pressed
        // before a test has focused anything.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.window.get();
        QTest::keyClick(target, Qt::Key_K, Qt::ControlModifier);
    }
    [[nodiscard]] quickopenpopup* popup() const
    {
        // Null until there is a quick-open object with a popup, and open() reads that as closed.
        // The helpers rows() and message() go through the pointer without asking, so call them
        // once the palette has been opened.
        return w.explorer->of_getquickopen() ? w.explorer->of_getquickopen()->of_popup() : nullptr;
    }
    [[nodiscard]] bool open() const { return popup() && popup()->isVisible(); }
    // The listed rows as "Path › Label" (or "Label" at the top level), joined by " | ".
    [[nodiscard]] QString rows() const
    {
        QStringList out;
        const quickopenmodel* m = popup()->of_model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex i = m->index(r, 0);
            const QString path = i.data(quickopenmodel::pathrole).toString();
            out << (path.isEmpty() ? QString() : path + QStringLiteral(" > ")) + i.data().toString();
        }
        // The path role joins its levels with the index's own separator. Swapping it for " > "
        // after joining lets an expected string use one plain mark between all levels, as in
        // "Sales > Orders > Order entry".
        return out.join(QStringLiteral(" | ")).replace(quickopenindex::separator, QStringLiteral(" > "));
    }
    [[nodiscard]] QString selected() const { return w.label(w.tree->of_selecteditem()); }
    [[nodiscard]] QString message() const { return popup()->of_message()->text(); }
    explorerwindow w;
};

// A bare tree filled from "label" or "parent/label" lines; a parent is named by an earlier line or
// that line's label.
struct bare {
    // Line i becomes node i, counted from 0, and a parent is given as such a number or as -1 for
    // the top. The model and the index count items from 1, so the second line is item 2 in the
    // tests.
    explicit bare(const QStringList& lines)
    {
        treenodes nodes;
        // The nearest earlier line whose whole text or label is the parent's name.
        QHash<QString, int> named;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString& line = lines[i];
            // The last slash splits, so "Sales/Orders/Open" is Open under the line "Sales/Orders".
            // The price of this notation is that a label cannot hold a slash itself.
            const qsizetype slash = line.lastIndexOf(QLatin1Char('/'));
            const QString label = slash < 0 ? line : line.mid(slash + 1);
            // A parent that no earlier line names gives -1 and the line lands at the top level, so
            // a mistyped parent changes the tree without an error. The lookup comes before the
            // line's own insertion; "Orders/Orders" thus finds an earlier Orders and not itself.
            const int parent = slash < 0 ? -1 : named.value(line.left(slash), -1);
            nodes.append(parent, label, 0, 0, 0, true);
            // Known by its whole text and by its bare label. A later line with the same label
            // replaces the earlier one, which is how the nearest one comes to win.
            named.insert(line, static_cast<int>(i));
            named.insert(label, static_cast<int>(i));
        }
        tree.of_setitems(std::move(nodes));
    }
    [[nodiscard]] const treemodel* model() const { return qobject_cast<const treemodel*>(tree.model()); }
    // The best matches as "Path > Label" joined by " | ".
    QString search(quickopenindex& index, const QString& query, int limit = 50) const
    {
        // The limit caps the rows returned, not the count of matches: of_matchcount can be larger
        // afterwards, and the tests compare it separately.
        QStringList out;
        for (const quickopenmatch& m : index.of_search(query, limit)) {
            const QString path = index.of_pathparts(m.item).join(QStringLiteral(" > "));
            out << (path.isEmpty() ? QString() : path + QStringLiteral(" > ")) + index.of_label(m.item).toString();
        }
        return out.join(QStringLiteral(" | "));
    }
    u_svc_tv tree;
};

} // namespace

// Qt Test runs each private slot as a test of its own, except that a slot whose name ends in _data
// just fills the table for its namesake, which then runs once per row. The class has no fields; a
// test builds its window, tree or matcher locally, so tests can be added or moved without regard
// to order.
class test_quickopen : public shelltestcase {
    Q_OBJECT
private Q_SLOTS:

    void ctrlKTypeArrowEnterSelectsThroughTheTree()
    {
        shop s;
        // Puts the focus in the tree, so that Ctrl+K has to work from there and the palette has to
        // take the keyboard away from it.
        s.w.tree->setFocus();
        s.ctrlk();
        QVERIFY(s.open());
        QCOMPARE(QApplication::focusWidget(), s.popup()->of_edit());
        // Reorder points counts as a label match too, though a scattered one: o, r, d, e, r from
        // its first word and the s from points. Order entry holds no s, so it matches through its
        // parent Orders and comes last.
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("orders"));
        // Label matches first; of two equal ones the shorter path; the path-only matches last.
        QCOMPARE(s.rows(), QStringLiteral("Sales > Orders | Purchasing > Orders | Purchasing > Back orders | "
                                          "Sales > Reorder points | Sales > Orders > Order entry"));
        QCOMPARE(s.message(), QStringLiteral("5 matches"));
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Down);
        // One press of Down reaches row 1, which also shows that row 0 was current as soon as the
        // query was typed.
        QCOMPARE(s.popup()->of_list()->currentIndex().row(), 1);
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Return);
        QVERIFY(!s.open());
        // Two modules are called Orders, so the label could not tell which one opened. The handle
        // can: Purchasing's Orders is the eighth module, seven after the first.
        QCOMPARE(s.w.tree->of_selecteditem(), s.w.tree->of_firsthandle() + 7); // Purchasing › Orders
        QVERIFY(s.w.current());
        QCOMPARE(s.w.title->of_getheadertext(), QStringLiteral("Orders"));
        // Booked as a click would be: Home went onto the Back list, and the module has the keyboard.
        QCOMPARE(s.w.explorer->of_getnavigator()->of_getbacklist(),
                 std::vector<int>{s.w.handle(QStringLiteral("Home"))});
        QVERIFY(s.w.current()->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == s.w.current());
    }

    void clickOnARowSelectsItAndPageKeysMove()
    {
        shop s;
        s.ctrlk();
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("s"));
        QListView* list = s.popup()->of_list();
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_PageDown);
        // How many rows a page holds depends on the font and the list's height, so the test asks
        // for a jump of more than one row and not for an exact number.
        QVERIFY(list->currentIndex().row() > 1);
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_PageUp);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("Sales"));
        // The label is read before the click, because the click closes the palette and its list is
        // not to be relied on afterwards.
        const QModelIndex second = list->model()->index(1, 0);
        const QString label = second.data().toString();
        // The row's rectangle is in the viewport's coordinates, so the click is sent to the
        // viewport and not to the list view around it.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(second).center());
        QVERIFY(!s.open());
        QCOMPARE(s.selected(), label);
    }

    void aModuleThatRefusesKeepsThePaletteOpen()
    {
        shop s;
        recordingmodule* home = s.w.current();
        QVERIFY(home);
        // Home is the module open after the fill; this answer makes it refuse to be left until the
        // test changes it to 1.
        home->selectionchanginganswer = -1;
        s.ctrlk();
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("reports"));
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Return);
        QVERIFY(s.open());
        QCOMPARE(s.message(), QStringLiteral("The current module cannot be left right now."));
        QCOMPARE(s.selected(), QStringLiteral("Home"));
        // The focus stays in the edit and the query stays typed, and that is what lets the second
        // Enter below succeed without typing anything again.
        QCOMPARE(QApplication::focusWidget(), s.popup()->of_edit());
        // Once it lets go, the same Enter goes through.
        home->selectionchanginganswer = 1;
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Return);
        QVERIFY(!s.open());
        QCOMPARE(s.selected(), QStringLiteral("Reports"));
    }

    void aFullTabStripExplainsItself()
    {
        shop s;
        // Home already takes the one tab allowed, so opening Reports has no room and must fail
        // without disturbing Home.
        s.w.sheets->setmaxtabs(1);
        s.ctrlk();
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("reports"));
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Return);
        QVERIFY(s.open());
        QCOMPARE(prompts().requests.size(), size_t(1)); // the shell's own warning
        QCOMPARE(s.message(), QStringLiteral("There are too many open modules."));
        QCOMPARE(s.selected(), QStringLiteral("Home"));
    }

    void escapeAndFocusLossCloseAndGiveTheFocusBack()
    {
        shop s;
        s.w.tree->setFocus();
        s.ctrlk();
        QVERIFY(s.open());
        // Something is typed before Escape so that the check for an empty query after reopening
        // means something: "sal" must not survive the close.
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("sal"));
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Escape);
        QVERIFY(!s.open());
        QCOMPARE(QApplication::focusWidget(), s.w.tree.data());
        QCOMPARE(s.selected(), QStringLiteral("Home"));
        // Opened again: an empty query; the focus moving elsewhere closes it and stays there.
        s.ctrlk();
        QVERIFY(s.open());
        QCOMPARE(s.popup()->of_edit()->text(), QString());
        // Escape hands the focus back to where it was, here the tree. Losing the focus must not do
        // that, or the palette would pull it away from the widget the user has just chosen.
        s.w.sheets->tabBar()->setFocus();
        QVERIFY(!s.open());
        QCOMPARE(QApplication::focusWidget(), s.w.sheets->tabBar());
    }

    void emptyQueryListsRecentlyUsedFirst()
    {
        shop s;
        // Three clicks after the fill leave Purchasing open, with Sales summary, Reports and Home
        // behind it in that order of use.
        for (const char* l : {"Reports", "Sales summary", "Purchasing"})
            QVERIFY(clickitem(s.w.tree, s.w.handle(QString::fromLatin1(l))));
        s.ctrlk();
        // First the modules used before, latest first: Sales summary, Reports, Home. The other
        // seven follow in tree order and none appears twice. Purchasing is the open module, so it
        // gets no place among the recent ones and stands where the tree has it.
        QCOMPARE(s.rows(), QStringLiteral("Reports > Sales summary | Reports | Home | Sales | Sales > Orders | "
                                          "Sales > Orders > Order entry | Sales > Reorder points | Purchasing | "
                                          "Purchasing > Back orders | Purchasing > Orders"));
        QCOMPARE(s.message(), QStringLiteral("Recently used modules first"));
        // Enter goes back to the module used last.
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Return);
        QCOMPARE(s.selected(), QStringLiteral("Sales summary"));
    }

    void theCountReadsInTheUsersLanguage_data()
    {
        QTest::addColumn<QLocale::Language>("language");
        QTest::addColumn<int>("orders");
        QTest::addColumn<QString>("message");
        // Over 50 label matches fill the list: those by path are not counted then.
        QTest::newRow("one") << QLocale::English << 1 << "1 match";
        QTest::newRow("a few") << QLocale::English << 3 << "3 matches";
        QTest::newRow("by name, grouped digits") << QLocale::English << 1200 << "1,200 matches by name";
        QTest::newRow("German, a few") << QLocale::German << 3 << "3 Treffer";
        QTest::newRow("German, by name") << QLocale::German << 1200 << "1.200 Treffer im Namen";
    }
    void theCountReadsInTheUsersLanguage()
    {
        QFETCH(QLocale::Language, language);
        QFETCH(int, orders);
        QFETCH(QString, message);
        // Built without arguments, a QLocale is a copy of the current default, so it has to be
        // taken before the default is changed below.
        const QLocale before;
        // A guard and not a last statement, because a failing QCOMPARE returns from the test at
        // once. Without it one failure would leave the German texts and number format to the tests
        // that follow. It finds translators as children of the application object.
        const auto restore = qScopeGuard([&] {
            for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
                QCoreApplication::removeTranslator(t);
                delete t;
            }
            QLocale::setDefault(before);
        });
        // The territory is fixed along with the language, because it settles the grouping sign:
        // 1,200 for the United States and 1.200 for Germany.
        const QLocale locale(language, language == QLocale::German ? QLocale::Germany : QLocale::UnitedStates);
        // Locale and translations are in place before the window is built, so that texts taken
        // during construction are in the chosen language as well.
        QLocale::setDefault(locale);
        (void)of_installtranslations(locale);

        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Sales"), QStringLiteral("u_rec"), 1.0);
        // The parent is called Sales, which has no o, so it does not match "order" and the number
        // of matches is exactly the number of rows added here.
        for (int k = 1; k <= orders; ++k)
            t.add(1, 1 + k, QStringLiteral("Order %1").arg(k), QStringLiteral("u_rec"), k);
        w.populate(t);
        QTest::keyClick(w.window.get(), Qt::Key_K, Qt::ControlModifier);
        quickopenpopup* p = w.explorer->of_getquickopen()->of_popup();
        QVERIFY(p && p->isVisible());
        QTest::keyClicks(p->of_edit(), QStringLiteral("order"));
        QCOMPARE(p->of_message()->text(), message);
        p->of_close(false);
    }

    void nothingToFind()
    {
        // No tree registered: the palette says so.
        {
            explorerwindow w;
            // Registering again with a null tree leaves the quick-open object in place. Opening
            // still answers 1 and shows the palette, since a message tells the user more than a
            // key that does nothing.
            w.explorer->of_register(nullptr, w.sheets);
            QVERIFY(w.explorer->of_getquickopen());
            QCOMPARE(w.explorer->of_getquickopen()->of_open(), 1);
            QCOMPARE(w.explorer->of_getquickopen()->of_popup()->of_message()->text(), QStringLiteral("No modules"));
            QTest::keyClicks(w.explorer->of_getquickopen()->of_popup()->of_edit(), QStringLiteral("x"));
            QCOMPARE(w.explorer->of_getquickopen()->of_popup()->of_model()->rowCount(), 0);
        }
        // An empty table.
        {
            explorerwindow w;
            w.registerall();
            // Here a tree is registered but holds no items; the palette must give the same message
            // as with no tree.
            w.populate(moduletable());
            QTest::keyClick(w.window.get(), Qt::Key_K, Qt::ControlModifier);
            quickopenpopup* p = w.explorer->of_getquickopen()->of_popup();
            QVERIFY(p && p->isVisible());
            QCOMPARE(p->of_message()->text(), QStringLiteral("No modules"));
        }
        // Shortcuts switched off, and a module's modal dialog open: nothing happens.
        shop s;
        s.w.explorer->of_setshortcutsenabled(false);
        s.ctrlk();
        QVERIFY(!s.open());
        // Switched on again before the dialog appears, so that the refusal below can be put down
        // to the dialog alone.
        s.w.explorer->of_setshortcutsenabled(true);
        QMessageBox box(QMessageBox::Information, QStringLiteral("Module"), QStringLiteral("Busy"), QMessageBox::Ok,
                        s.w.window.get());
        // Shown with show() because exec() would hold the test in the dialog's own loop. The
        // modality is set first, as Qt applies it when the window is shown.
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QCOMPARE(s.w.explorer->of_getquickopen()->of_open(), -1);
        QVERIFY(!s.open());
        box.close();
        // The same call that answered -1 under the dialog now answers 1, so the refusal leaves
        // nothing behind once the dialog is gone.
        QCOMPARE(s.w.explorer->of_getquickopen()->of_open(), 1);
        QVERIFY(s.open());
        // A filled tree without a match has its own message, distinct from the one for a tree with
        // nothing in it.
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("qqq"));
        QCOMPARE(s.message(), QStringLiteral("No matching modules"));
        s.popup()->of_close(false);
    }

    void followsRepopulateAndTheEditMarker()
    {
        shop s;
        s.ctrlk();
        // No label in the shop holds a v, so "inv" lists nothing yet. The query stays in the edit
        // while the tree is refilled and is answered again from the new table, without another
        // key.
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("inv"));
        QCOMPARE(s.rows(), QString());
        // Refilled while open: the list follows at once, with the new table's items.
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("Invoices"), QStringLiteral("u_rec"), 2.0);
        s.w.explorer->of_setmodules(t.ds);
        s.w.explorer->of_populatemodules();
        QVERIFY(s.open());
        QCOMPARE(s.rows(), QStringLiteral("Invoices"));
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Return);
        QCOMPARE(s.selected(), QStringLiteral("Invoices"));
        // A module in edit mode: its label carries the marker, which is neither matched nor shown.
        s.w.explorer->of_setmode(s.w.current(), cmode::edit);
        QCOMPARE(s.selected(), QStringLiteral("Invoices (*)"));
        s.ctrlk();
        // The tree now shows "Invoices (*)", which would satisfy "invoices*" if the marker were
        // searched. An empty list shows that the marker is left out of the matching.
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("invoices*"));
        QCOMPARE(s.rows(), QString());
        // Replaces the whole query; typing would have added to "invoices*". The eight highlighted
        // positions below are the eight letters of Invoices, none of them in the marker.
        s.popup()->of_edit()->setText(QStringLiteral("invoices"));
        QCOMPARE(s.rows(), QStringLiteral("Invoices"));
        QCOMPARE(s.popup()->of_model()->index(0, 0).data(quickopenmodel::highlightrole).value<QList<int>>(),
                 QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
        s.popup()->of_close(false);
    }

    void theListIsAccessibleWithNames()
    {
        shop s;
        s.ctrlk();
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("back"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(s.popup()->of_list());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Matching modules"));
        // Of the shop's labels just Back orders holds a b, so the list has one child and child(0)
        // is sure to be that module.
        QCOMPARE(list->childCount(), 1);
        // Label and path reach assistive tools separately, as name and description. Two modules of
        // the same name can then be told apart by their descriptions.
        QCOMPARE(list->child(0)->text(QAccessible::Name), QStringLiteral("Back orders"));
        QCOMPARE(list->child(0)->text(QAccessible::Description), QStringLiteral("Purchasing"));
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(s.popup()->of_edit());
        QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("Go to module"));
        s.popup()->of_close(false);
    }

    // A row's texts are made when the view first asks for them, which may be after the index has
    // searched again: the highlights stay those of the query the row was listed for.
    void rowsMadeLaterKeepTheirQuery_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("searchedsince");
        QTest::newRow("another query") << QStringLiteral("ord") << QStringLiteral("sum");
        QTest::newRow("a longer query") << QStringLiteral("or") << QStringLiteral("orders");
        // "purbo" takes pur from Purchasing and bo from Back orders, so the label's highlights
        // begin with the query's fourth letter. The row has to remember that offset as well as the
        // query.
        QTest::newRow("a path query") << QStringLiteral("purbo") << QStringLiteral("s");
    }

    void rowsMadeLaterKeepTheirQuery()
    {
        QFETCH(QString, typed);
        QFETCH(QString, searchedsince);
        shop s;
        s.ctrlk();
        QTest::keyClicks(s.popup()->of_edit(), typed);
        const quickopenmodel* m = s.popup()->of_model();
        QVERIFY(m->rowCount() > 0);
        (void)s.popup()->of_index()->of_search(searchedsince, quickopenpopup::maxrows);
        // Built from the typed text and independent of the index, whose own matcher by now belongs
        // to the later search.
        const fuzzymatcher asked(typed);
        int highlighted = 0;
        // Rows are read from the last up, so that texts made on demand are not asked for in the
        // order in which they were listed.
        for (int r = m->rowCount() - 1; r >= 0; --r) {
            const QModelIndex i = m->index(r, 0);
            const QString label = i.data().toString();
            const QString path = i.data(quickopenmodel::pathrole).toString();
            // From where the path left off, when the label alone does not hold the query.
            const int from = asked.of_consume(label) >= asked.of_length() ? 0 : asked.of_consume(path);
            std::vector<int> expected;
            (void)asked.of_score(label, from, &expected);
            highlighted += expected.empty() ? 0 : 1;
            QCOMPARE(i.data(quickopenmodel::highlightrole).value<QList<int>>(),
                     QList<int>(expected.begin(), expected.end()));
        }
        // Without this the loop could pass on empty lists alone, expected and delivered, and show
        // nothing about highlights.
        QVERIFY(highlighted > 0);
        s.popup()->of_close(false);
    }

    void ranking_data()
    {
        QTest::addColumn<QStringList>("tree");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix beats middle") << QStringList{"Back orders", "Orders"} << "ord"
                                             << "Orders | Back orders";
        // In Reorder the "ord" starts at position 2, inside the word; in Back orders it starts at
        // position 5, right after the blank. The later position wins because it begins a word.
        QTest::newRow("word start beats inside") << QStringList{"Reorder", "Back orders"} << "ord"
                                                 << "Back orders | Reorder";
        // Both labels score alike, so the path decides: Sales has 5 letters and Purchasing 10.
        // Purchasing comes first in the tree, so tree order cannot be what put Sales on top.
        QTest::newRow("shorter path wins ties")
            << QStringList{"Purchasing", "Purchasing/Orders", "Sales", "Sales/Orders"} << "orders"
            << "Sales > Orders | Purchasing > Orders";
        // X and Y are equally long, which leaves the place in the tree to decide. Y's child is
        // added before X's, yet X's whole branch stands earlier.
        QTest::newRow("ties in tree order, not insertion order")
            << QStringList{"X", "Y", "Y/Orders", "X/Orders"} << "orders"
            << "X > Orders | Y > Orders";
        // Sxaxlxe matches from its very first letter, at 0, 2, 4 and 6. Resale matches later but
        // in one piece, at 2 to 5, and the unbroken run outweighs the early start.
        QTest::newRow("contiguous beats scattered") << QStringList{"Sxaxlxe", "Resale"} << "sale"
                                                    << "Resale | Sxaxlxe";
        QTest::newRow("camel-case humps are word starts") << QStringList{"Xvoice", "SalesInvoice"} << "inv"
                                                          << "SalesInvoice";
        // Sales summary holds the whole query in its label. Summary needs its parent for the
        // letters of sales, and a match through the path ranks below one in the label.
        QTest::newRow("label before path") << QStringList{"Sales", "Sales/Summary", "Sales summary"} << "salessum"
                                           << "Sales summary | Sales > Summary";
        QTest::newRow("path and label, fuzzy across the separator")
            << QStringList{"Sales", "Sales/Orders", "Sales/Orders/Open"} << "sales open"
            << "Sales > Orders > Open";
        // Case makes no difference to the score, so these two tie completely and keep their order
        // in the tree.
        QTest::newRow("case-insensitive") << QStringList{"ORDERS", "orders"} << "OrDeRs"
                                          << "ORDERS | orders";
        QTest::newRow("no match") << QStringList{"Orders"} << "xyz"
                                  << "";
        QTest::newRow("query longer than any label") << QStringList{"Or"} << "orders"
                                                     << "";
    }

    void ranking()
    {
        QFETCH(QStringList, tree);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        // Declared before the index and so destroyed after it: the index works on the model that
        // belongs to this tree.
        bare b(tree);
        quickopenindex index(b.model());
        QCOMPARE(b.search(index, query), expected);
    }

    void typingOnNarrowsToTheSameResultsAsANewSearch()
    {
        // A few hundred labels from three word lists, four levels deep.
        const QStringList a{"Sales", "Stock", "Orders", "Invoices", "Reports", "Returns"};
        const QStringList b{"open", "closed", "draft", "archive", "by customer"};
        QStringList lines;
        for (const QString& x : a) {
            lines << x;
            for (const QString& y : b) {
                lines << x + QLatin1Char('/') + x + QLatin1Char(' ') + y;
                // The parent is named by label here: "Sales open/open 37" finds the earlier line
                // "Sales/Sales open" through its label Sales open. That gives 46 lines for each of
                // the six words, 276 in all.
                for (int k = 0; k < 8; ++k)
                    lines << x + QLatin1Char(' ') + y + QLatin1Char('/') + y + QLatin1Char(' ') + QString::number(k * 37);
            }
        }
        bare t(lines);
        // One index serves every query in turn, so the first letter of a new query arrives after
        // an unrelated longer one, whose results it must not reuse.
        quickopenindex typed(t.model());
        for (const QString& query : {QStringLiteral("soa3"), QStringLiteral("reby7"), QStringLiteral("invdraft 1"),
                                     QStringLiteral("oc"), QStringLiteral("xq")}) {
            for (int n = 1; n <= query.size(); ++n) {
                const QString prefix = query.left(n);
                const QString narrowed = t.search(typed, prefix, 20);
                const qsizetype count = typed.of_matchcount();
                // From the second letter on the index must work from its last results, even if
                // those were empty: no label holds an x, so "xq" is narrowed from nothing. A first
                // letter continues nothing and has to search the whole tree.
                QCOMPARE(typed.of_lastnarrowed(), n > 1);
                // For this index the prefix is the first query ever, so it has nothing to narrow
                // from and gives the answer of a full search.
                quickopenindex fresh(t.model());
                QCOMPARE(narrowed, t.search(fresh, prefix, 20));
                QCOMPARE(count, fresh.of_matchcount());
            }
        }
    }

    // The index tests ASCII labels sixteen characters at a time: from every query position, as far
    // as the general test and a plain reading, whatever the label's length and where a chunk ends.
    void theAsciiTestReadsAsTheGeneralOne_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("query");
        QTest::newRow("15 characters") << "Sales orders 47"
                                       << "sord47";
        QTest::newRow("16, the last one matched") << "Sales orders 471"
                                                  << "sales1";
        // From 0 the reading takes the s and then the 1 at position 15, after which no 4 follows,
        // so it stops at 2. From 2 it takes 4, 7 and 1 at positions 13 to 15 and reaches the end
        // of the query.
        QTest::newRow("17, across the end of the first chunk") << "Sales orders 4711"
                                                               << "s1471";
        QTest::newRow("the second chunk overlaps the first") << "Invoices by region 12"
                                                             << "ir12i";
        // The query's three a's need three separate characters. A chunk that reports where an a
        // occurs must not let one character serve for all of them.
        QTest::newRow("a letter twice in one chunk") << "aaaaaaaaaaaaaaaaab"
                                                     << "aaab";
        QTest::newRow("capitals and small letters") << "ADMINISTRATION quarterly REPORT"
                                                    << "adqrep";
        // In ASCII the backquote and the at sign differ by the same single bit as a small letter
        // and its capital. Folding case by that bit alone would wrongly find this query in the
        // label.
        QTest::newRow("a backquote is no at sign") << "Mail @ home, admin@example.org"
                                                   << "`";
        // The brackets and braces are such pairs too: [ with { and ] with }. The query holds both
        // kinds, so that mixing them up changes how far the reading gets.
        QTest::newRow("the at sign and brackets") << "Mail [home] admin@example.org {x}"
                                                  << "m[]@{}";
        QTest::newRow("digits only in the third chunk") << "Warehouse pending settings 2026-12"
                                                        << "w2026-12";
        // The query's first four characters are found in Café; the arrow is in no label here, so a
        // reading from any position stops in front of it.
        QTest::newRow("a character no ASCII label has") << "Caf\u00e9 orders by region, summary"
                                                        << "cafe\u2192";
        // Three full chunks with nothing left over, 26 small letters and 22 capitals. The query
        // takes a at 0, z at 25, A at 26 and v at 47, the very last character.
        QTest::newRow("48 characters, the query to the end") << "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV"
                                                             << "azAv";
        QTest::newRow("not there") << "Customers new customer history 99"
                                   << "cusq";
    }

    void theAsciiTestReadsAsTheGeneralOne()
    {
        QFETCH(QString, label);
        QFETCH(QString, query);
        const fuzzymatcher m(query);
        std::u16string canon;
        QVERIFY(fuzzymatcher::of_canonical(label, canon));
        // Each character is cut down to one byte, so a label added to the table must have a
        // canonical form whose characters fit in a byte.
        const std::vector<std::uint8_t> bytes(canon.begin(), canon.end());
        const std::u16string& q = m.of_query();
        // The query's length is included as a start: nothing is left to match then, and both
        // readings must hand the position back unchanged.
        for (int from = 0; from <= m.of_length(); ++from) {
            int plain = from; // the query's characters taken in order, each at its first occurrence
            for (const std::uint8_t c : bytes) {
                if (plain < m.of_length() && fuzzymatcher::of_fold(c) == q[static_cast<size_t>(plain)])
                    ++plain;
            }
            // Every length of a short label is tried, but just every seventh for labels over 20
            // characters. That can miss the full length: for 48 the last step is 42. The check
            // after this loop therefore tests the whole label separately.
            for (qsizetype n = 0; n <= static_cast<qsizetype>(bytes.size()); n += bytes.size() > 20 ? 7 : 1) {
                const int whole = m.of_consumeascii(bytes.data(), n, from);
                // Cuts the canonical bytes and the original label at the same n. This holds as
                // long as every character of the label has one character in its canonical form, so
                // a decomposed accent does not belong in this table.
                QCOMPARE(whole, m.of_consume(label.left(n), from));
                if (n == static_cast<qsizetype>(bytes.size()))
                    QCOMPARE(whole, plain);
            }
            QCOMPARE(m.of_consumeascii(bytes.data(), static_cast<qsizetype>(bytes.size()), from), plain);
        }
    }

    // The matcher's header promises the first maxlabel characters of any label, however long.
    void longLabelsMatchOnTheirFirstCharacters_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("highlight"); // empty: no match
        const QString x = QStringLiteral("x");
        QTest::newRow("the match at the start of 5,000 characters")
            << QStringLiteral("Orders") + x.repeated(4994) << "ord" << QList<int>{0, 1, 2};
        // The match lies on the last three characters still read, which catches a limit that stops
        // one short.
        QTest::newRow("exactly maxlabel, the match at its end")
            << x.repeated(fuzzymatcher::maxlabel - 3) + QStringLiteral("ord") << "ord"
            << QList<int>{fuzzymatcher::maxlabel - 3, fuzzymatcher::maxlabel - 2, fuzzymatcher::maxlabel - 1};
        // Here o and r stand on the last two characters read and the d just beyond them. Two
        // letters out of three are no match, so the highlight is empty.
        QTest::newRow("the last letter one past maxlabel")
            << x.repeated(fuzzymatcher::maxlabel - 2) + QStringLiteral("ord") << "ord" << QList<int>{};
        // The letters stand at 0, at 1 + 2000 = 2001 and at 2001 + 1 + 2000 = 4002. The row needs
        // a maxlabel above 4002.
        QTest::newRow("100,000 characters, the match spread over the first maxlabel")
            << QStringLiteral("o") + x.repeated(2000) + QStringLiteral("r") + x.repeated(2000) + QStringLiteral("d") +
                   x.repeated(96000)
            << "ord" << QList<int>{0, 2001, 4002};
    }

    void longLabelsMatchOnTheirFirstCharacters()
    {
        QFETCH(QString, label);
        QFETCH(QString, query);
        QFETCH(QList<int>, highlight);
        // Home comes first so that the label is item 2 and a match cannot be reported on item 1 by
        // accident; Home has no r and matches none of the queries.
        bare b({QStringLiteral("Home"), label});
        // Once as a first search and once after the shorter prefixes, here "o" and "or", so that
        // narrowing earlier results meets the same limit as a full search.
        for (const bool typed : {false, true}) {
            quickopenindex index(b.model());
            if (typed) {
                for (qsizetype k = 1; k < query.size(); ++k)
                    (void)index.of_search(query.left(k), 50);
            }
            const std::vector<quickopenmatch> found = index.of_search(query, 50);
            QCOMPARE(found.size(), highlight.isEmpty() ? size_t(0) : size_t(1));
            if (!found.empty()) {
                QCOMPARE(found[0].item, 2);
                const std::vector<int> at = index.of_highlight(found[0]);
                QCOMPARE(QList<int>(at.begin(), at.end()), highlight);
            }
        }
    }

    // Through the explorer and its palette, key by key, a module whose label is 5,000 characters.
    void typingFindsModulesWithLongLabels()
    {
        explorerwindow w;
        w.registerall();
        // The table's text columns hold 256 characters: a host shows longer labels by setting them.
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("Orders"), QStringLiteral("u_rec"), 2.0);
        t.add(2, 3, QStringLiteral("Open"), QStringLiteral("u_rec"), 1.0);
        w.populate(t);
        const QString longlabel = QStringLiteral("Orders ") + QString(4993, QLatin1Char('x'));
        int handle = 0;
        // Items count from 1. Zero stands for not found yet and ends the loop at the first label
        // that fits, whose handle is needed to change the label.
        for (int item = 1; item <= w.tree->of_count() && handle == 0; ++item) {
            if (w.tree->of_getlabel(w.tree->of_handleofitem(item)) == QLatin1String("Orders"))
                handle = w.tree->of_handleofitem(item);
        }
        treeviewitem tvi;
        // The item is read, given another label and written back whole, so that its other values
        // return as they were.
        QCOMPARE(w.tree->getitem(handle, tvi), 1);
        tvi.Label = longlabel;
        QCOMPARE(w.tree->setitem(handle, tvi), 1);
        QCOMPARE(w.explorer->of_getquickopen()->of_open(), 1);
        quickopenpopup* p = w.explorer->of_getquickopen()->of_popup();
        // The letters o, r and d are the label's first three and the first x follows the blank, at
        // position 7. Open holds none of r, d and x, so it is listed through its parent's long
        // label.
        QTest::keyClicks(p->of_edit(), QStringLiteral("ordx"));
        QCOMPARE(p->of_model()->rowCount(), 2); // the label itself, then its child by path
        QCOMPARE(p->of_model()->index(0, 0).data().toString(), longlabel);
        QCOMPARE(p->of_model()->index(0, 0).data(quickopenmodel::highlightrole).value<QList<int>>(),
                 (QList<int>{0, 1, 2, 7}));
        // Added to what is typed, the query is now "ordxopen". The long label has nothing but x
        // after its first x and drops out; the child takes ordx from the path and open from its
        // own label.
        QTest::keyClicks(p->of_edit(), QStringLiteral("open"));
        QCOMPARE(p->of_model()->rowCount(), 1);
        QCOMPARE(p->of_model()->index(0, 0).data().toString(), QStringLiteral("Open"));
        (void)p->grab();
    }

    // Labels and queries are read in their canonical form: accents and case do not matter, and
    // the highlighted positions are the label's own, whether its accents are precomposed or not.
    void accentsDoNotMatter_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("highlight");
        const QString precomposed = QStringLiteral("\u00E9cole");
        const QString decomposed = QStringLiteral("e\u0301cole");
        QTest::newRow("precomposed label, plain query") << precomposed << "ecole" << QList<int>{0, 1, 2, 3, 4};
        // The accent is a character of its own at position 1. It is skipped, not highlighted, and
        // the letters after it sit one place further on than in the precomposed label.
        QTest::newRow("decomposed label, plain query") << decomposed << "ecole" << QList<int>{0, 2, 3, 4, 5};
        QTest::newRow("precomposed label, accented query") << precomposed << "\u00E9cole" << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("decomposed label, precomposed query") << decomposed << "\u00E9cole" << QList<int>{0, 2, 3, 4, 5};
        QTest::newRow("precomposed label, decomposed query") << precomposed << "e\u0301cole" << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("capital with accent") << QStringLiteral("\u00C9COLE") << "ecole" << QList<int>{0, 1, 2, 3, 4};
        // This letter decomposes in two steps, first to a u with diaeresis plus a macron and then
        // to a plain u, so one step would not be enough to match "uber".
        QTest::newRow("two accents on one letter") << QStringLiteral("\u01D6ber") << "uber" << QList<int>{0, 1, 2, 3};
        // Positions run over the label as written: the blank at 4 is passed over, which takes c, r
        // and the accented e to 5, 6 and 7.
        QTest::newRow("inside a word") << QStringLiteral("Caf\u00E9 cr\u00E8me") << "cafecre"
                                       << QList<int>{0, 1, 2, 3, 5, 6, 7};
        // Canonical decomposition splits a Hangul syllable into its letters. The highlight must
        // still name the one character on screen, position 0, and not count the parts.
        QTest::newRow("a syllable stays whole") << QStringLiteral("\uD55C\uAD6D") << "\uD55C" << QList<int>{0};
        QTest::newRow("in a long label") << QString(3000, QLatin1Char('x')) + decomposed << "ecole"
                                         << QList<int>{3000, 3002, 3003, 3004, 3005};
    }

    void accentsDoNotMatter()
    {
        QFETCH(QString, label);
        QFETCH(QString, query);
        QFETCH(QList<int>, highlight);
        bare b({QStringLiteral("Home"), label});
        quickopenindex index(b.model());
        const std::vector<quickopenmatch> found = index.of_search(query, 50);
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].item, 2);
        const std::vector<int> at = index.of_highlight(found[0]);
        QCOMPARE(QList<int>(at.begin(), at.end()), highlight);
        // The same label under a parent is found by path and label together.
        bare nested({QStringLiteral("Home"), QStringLiteral("Home/") + label});
        quickopenindex byPath(nested.model());
        const std::vector<quickopenmatch> viaPath = byPath.of_search(QStringLiteral("home") + query, 50);
        QCOMPARE(viaPath.size(), size_t(1));
        // The parent takes the four letters of home and the label the rest. The label is thus read
        // from the query's fifth letter on, and its highlights equal those of the search by label
        // alone.
        QCOMPARE(viaPath[0].inlabel, false);
        const std::vector<int> pathAt = byPath.of_highlight(viaPath[0]);
        QCOMPARE(QList<int>(pathAt.begin(), pathAt.end()), highlight);
    }

    // Typed into the palette: the precomposed "école" is listed, its base letters bold.
    void typingWithoutAccentsFindsAccentedModules()
    {
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("\u00C9cole priv\u00E9e"), QStringLiteral("u_rec"), 2.0);
        // A near miss: Ecolab gives e, c, o, l and then has no further e, so it must stay out of
        // the list.
        t.add(0, 3, QStringLiteral("Ecolab"), QStringLiteral("u_rec"), 3.0);
        w.populate(t);
        QCOMPARE(w.explorer->of_getquickopen()->of_open(), 1);
        quickopenpopup* p = w.explorer->of_getquickopen()->of_popup();
        QTest::keyClicks(p->of_edit(), QStringLiteral("ecolepriv"));
        QCOMPARE(p->of_model()->rowCount(), 1);
        const QModelIndex row = p->of_model()->index(0, 0);
        QCOMPARE(row.data().toString(), QStringLiteral("\u00C9cole priv\u00E9e"));
        // The blank at 5 is skipped and p, r, i, v are 6 to 9. Positions 0 to 4 include the
        // accented capital, which counts as one character.
        QCOMPARE(row.data(quickopenmodel::highlightrole).value<QList<int>>(), (QList<int>{0, 1, 2, 3, 4, 6, 7, 8, 9}));
        (void)p->grab(); // paints the row
        QTest::keyClick(p->of_edit(), Qt::Key_Return);
        QCOMPARE(w.label(w.tree->of_selecteditem()), QStringLiteral("\u00C9cole priv\u00E9e"));
    }

    // Large enough that a search is split over threads: typed key by key (Backspaces too) or at
    // once, the same answers, and as many matches as a plain subsequence test counts.
    void aLargeTreeAnswersAsASmallOneWould()
    {
        const QStringList a{"Sales", "Stock", "Orders", "Invoices", "Reports", "Returns", "\u00c9coles"};
        const QStringList b{"open", "closed", "draft", "archive", "by customer", "pr\u00e9vu"};
        QStringList lines;
        int k = 0;
        for (const QString& x : a) {
            lines << x;
            for (const QString& y : b) {
                lines << x + QLatin1Char('/') + x + QLatin1Char(' ') + y;
                // The number runs on across the whole tree instead of starting again under each
                // parent, which keeps all the leaf labels distinct.
                for (int i = 0; i < 1200; ++i)
                    lines << x + QLatin1Char(' ') + y + QLatin1Char('/') + y + QLatin1Char(' ') + QString::number(k++);
            }
        }
        bare t(lines);
        // Seven words with 1 + 6 × 1201 lines each make 50,449. The check keeps the tree that
        // large if the word lists are ever shortened, as a smaller one might be searched without
        // being split.
        QVERIFY(t.model()->of_count() > 50000);
        quickopenindex typed(t.model());
        // The plain count: the query's letters in order in the label, or in the path and label.
        const auto plain = [&](const fuzzymatcher& m) {
            qsizetype count = 0;
            for (int item = 1; item <= t.model()->of_count(); ++item) {
                QString all;
                for (const QString& part : typed.of_pathparts(item))
                    all += part;
                all += typed.of_label(item);
                count += m.of_consume(all) == m.of_length() ? 1 : 0;
            }
            return count;
        };
        // The order matters, since the same index answers the entries one after the other: longer
        // queries, Backspaces as from "soa3" to "soa", and jumps to something unrelated such as
        // "x" or "stoarch11".
        const QStringList script{"s",       "so",     "soa",   "soa3", "soa", "so",        "e",     "ec",  "eco",
                                 "ecoprev", "ecopre", "reby7", "reby", "x",   "stoarch11", "ordop", "ordo"};
        int counted = 0;
        for (const QString& query : script) {
            const QString got = t.search(typed, query, 20);
            quickopenindex fresh(t.model());
            QCOMPARE(got, t.search(fresh, query, 20));
            QCOMPARE(typed.of_matchcount(), fresh.of_matchcount());
            // The plain count includes matches through the path, so the two can be compared just
            // when the index has counted those as well. For other queries the comparison with the
            // fresh index has to do.
            if (fresh.of_pathcounted()) {
                QCOMPARE(fresh.of_matchcount(), plain(fresh.of_matcher()));
                ++counted;
            }
        }
        // Makes sure the comparison inside the loop really took place, for at least two queries.
        QVERIFY(counted >= 2); // queries that the labels alone do not answer
    }

    void badQueries_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        const QString cafe = QStringLiteral("Caf\u00E9");
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('o')) << "";
        // Orders holds no blank and is expected all the same: blanks in a query do not have to be
        // found in the label.
        QTest::newRow("10,000 characters of a label")
            << QStringLiteral("orders") + QString(9994, QLatin1Char(' ')) << "Orders";
        // The star stands for every module. Blanks alone count as no query, unlike the lone accent
        // in the last row, which lists nothing.
        QTest::newRow("only blanks") << QStringLiteral("  \t  ") << "*";
        // The literal is split after \x7F because a hexadecimal escape runs on as long as hex
        // digits follow, and the d and e of "ders" would be read as part of it.
        QTest::newRow("control characters") << QStringLiteral("\x01o\x1Br\x7F"
                                                              "ders\n")
                                            << "Orders";
        // The halves of surrogate pairs are joined on as single characters, since on their own
        // they are not valid text that a literal could spell out.
        QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("ord") + QChar(0xDC00) +
                                                QStringLiteral("ers") + QChar(0xD800)
                                         << "Orders";
        QTest::newRow("right-to-left") << QStringLiteral("\u0637\u0644\u0628") << "\u0637\u0644\u0628\u0627\u062A";
        QTest::newRow("combining characters compose") << QStringLiteral("cafe\u0301") << cafe;
        QTest::newRow("a lone combining mark") << QStringLiteral("\u0301") << "";
    }

    void badQueries()
    {
        QFETCH(QString, query);
        QFETCH(QString, expected);
        explorerwindow w;
        w.registerall();
        moduletable t;
        t.add(0, 1, QStringLiteral("Home"), QStringLiteral("u_rec"), 1.0);
        t.add(0, 2, QStringLiteral("Orders"), QStringLiteral("u_rec"), 2.0);
        t.add(0, 3, QStringLiteral("\u0637\u0644\u0628\u0627\u062A"), QStringLiteral("u_rec"), 3.0);
        t.add(0, 4, QStringLiteral("Caf\u00E9"), QStringLiteral("u_rec"), 4.0);
        w.populate(t);
        QCOMPARE(w.explorer->of_getquickopen()->of_open(), 1);
        quickopenpopup* p = w.explorer->of_getquickopen()->of_popup();
        // Set in one go: typing would run a search for every one of the ten thousand characters,
        // and keys do not suit control characters or lone surrogates.
        p->of_edit()->setText(query);
        QStringList rows;
        for (int r = 0; r < p->of_model()->rowCount(); ++r)
            rows << p->of_model()->index(r, 0).data().toString();
        if (expected == QLatin1String("*"))
            QCOMPARE(rows.size(), 4); // an empty query lists everything
        else
            QCOMPARE(rows.join(QLatin1Char('|')), expected);
        (void)p->grab(); // paints every row without complaint
        p->of_close(false);
    }

    // Each key repaints the palette's list and the count beneath it, not the tab strip around the
    // palette: the count's new text lays out the palette alone.
    void typingRepaintsOnlyThePalette_data()
    {
        QTest::addColumn<QString>("keys"); // '<' is a Backspace
        QTest::newRow("typing on") << QStringLiteral("ord");
        QTest::newRow("backspacing") << QStringLiteral("ord<<");
        // No label holds a z, so the second and fourth keys empty the list and each Backspace
        // fills it again. The count's text changes between its kinds of message on the way.
        QTest::newRow("to nothing found and back") << QStringLiteral("sz<z<");
        QTest::newRow("a new query") << QStringLiteral("rep<<<sal");
    }

    void typingRepaintsOnlyThePalette()
    {
        QFETCH(QString, keys);
        shop s;
        s.w.window->resize(800, 600);
        s.w.tree->selectitem(s.w.tree->of_handleofitem(2)); // a module open, so that the strip shows its tab
        s.ctrlk();
        QVERIFY(s.open());
        QTabBar* strip = s.w.sheets->tabBar();
        // A hidden strip gets no paint events, so a count of zero would mean nothing unless the
        // strip is known to be visible.
        QVERIFY(strip->isVisible());
        QTRY_VERIFY(s.popup()->of_list()->viewport()->isVisible());
        // Delivers what the opening of the palette still has queued, so that the counters made
        // next start with nothing outstanding.
        QCoreApplication::processEvents();
        const eventcount strippaints(strip, QEvent::Paint);
        // Qt sends a LayoutRequest to a widget whose layout has to be done again. One arriving
        // here would mean that the count's new text had reached beyond the palette.
        const eventcount striplayouts(s.w.sheets, QEvent::LayoutRequest);
        const eventcount listpaints(s.popup()->of_list()->viewport(), QEvent::Paint);
        QString before = s.popup()->findChild<QLabel*>(QStringLiteral("quickopenmessage"))->text();
        QStringList messages{before};
        for (const QChar key : keys) {
            const int painted = listpaints.count;
            if (key == QLatin1Char('<'))
                QTest::keyClick(s.popup()->of_edit(), Qt::Key_Backspace);
            else
                QTest::keyClick(s.popup()->of_edit(), key.toLatin1());
            // Waiting runs the event loop, which brings the list's paint and any paint of the
            // strip along with it. Without the wait the zero counts below might just be early.
            QTRY_VERIFY(listpaints.count > painted); // the new list is on the screen
            messages << s.popup()->findChild<QLabel*>(QStringLiteral("quickopenmessage"))->text();
        }
        messages.removeDuplicates();
        // If the text had stayed the same throughout, there would have been no reason to lay
        // anything out, and the zero counts would prove nothing.
        QVERIFY2(messages.size() > 1, qPrintable(messages.join(QStringLiteral(" / ")))); // the count's text changed
        QCOMPARE(striplayouts.count, 0);
        QCOMPARE(strippaints.count, 0);
        s.popup()->of_close(false);
    }

    void rightToLeftPalette()
    {
        shop s;
        s.w.window->setLayoutDirection(Qt::RightToLeft);
        s.ctrlk();
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("orders"));
        QCOMPARE(s.popup()->layoutDirection(), Qt::RightToLeft);
        // Centred over the tab strip either way, and still fully inside it.
        const QRect r = s.popup()->geometry();
        QVERIFY(s.w.sheets->rect().contains(r));
        // The centre of a QRect is a whole number, so an odd and an even width cannot share one
        // exactly; one pixel of difference is rounding.
        QVERIFY(qAbs(r.center().x() - s.w.sheets->rect().center().x()) <= 1);
        QVERIFY(!s.popup()->grab().isNull());
        s.popup()->of_close(false);
    }

    void rowsDrawAsPlainlyDrawnAndShapeOnce_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QList<int>>("highlight");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rtl");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("dark");
        const QString longpath = QStringLiteral("Administration › Settings archive 12 › Sales quarterly report 4711");
        QTest::newRow("path whole") << QStringLiteral("Orders") << QList<int>{0, 1} << QStringLiteral("Sales") << 400
                                    << false << false << false;
        // A row of 300 pixels leaves 266 for label and path after the margins, too few for the
        // long path, which has to lose its beginning.
        QTest::newRow("path elided") << QStringLiteral("Sales orders 4711") << QList<int>{0, 1, 2, 6} << longpath << 300
                                     << false << false << false;
        QTest::newRow("selected") << QStringLiteral("Sales orders 4711") << QList<int>{0, 6} << longpath << 320 << false
                                  << true << false;
        QTest::newRow("right to left") << QStringLiteral("Sales orders 4711") << QList<int>{1, 2} << longpath << 300
                                       << true << false << false;
        QTest::newRow("right to left, selected, dark")
            << QStringLiteral("Réglages") << QList<int>{0, 3} << longpath << 260 << true << true << true;
        QTest::newRow("Hebrew label and path")
            << QStringLiteral("הזמנות פתוחות") << QList<int>{0, 2} << QStringLiteral("מכירות › דוחות רבעוניים › ארכיון")
            << 240 << true << false << false;
        // Of 200 pixels 166 are left after the margins, and the label is long enough to take them.
        // The delegate must leave the path out at the same point as the plain drawing does.
        QTest::newRow("no room for the path") << QStringLiteral("Purchasing quarterly report 4711") << QList<int>{0, 5}
                                              << longpath << 200 << false << false << true;
    }

    void rowsDrawAsPlainlyDrawnAndShapeOnce()
    {
        QFETCH(QString, label);
        QFETCH(QList<int>, highlight);
        QFETCH(QString, path);
        QFETCH(int, width);
        QFETCH(bool, rtl);
        QFETCH(bool, selected);
        QFETCH(bool, dark);
        QListView view;
        view.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        // The colours go into the view's palette before the option is made, because the option
        // copies the palette. Link is set too, as matched letters are drawn in it.
        if (dark) {
            QPalette p = view.palette();
            p.setColor(QPalette::Base, QColor(30, 30, 30));
            p.setColor(QPalette::Text, QColor(230, 230, 230));
            p.setColor(QPalette::Link, QColor(120, 170, 255));
            view.setPalette(p);
        }
        QStandardItemModel model;
        auto* item = new QStandardItem(label);
        item->setData(QVariant::fromValue(highlight), quickopenmodel::highlightrole);
        item->setData(path, quickopenmodel::pathrole);
        model.appendRow(item);
        view.setModel(&model);
        quickopendelegate delegate;
        QStyleOptionViewItem opt = rowoption(view, width);
        opt.showDecorationSelected = true;
        if (selected)
            opt.state |= QStyle::State_Selected;
        const QModelIndex index = model.index(0, 0);
        // The delegate reads the label through the model index, while the plain drawing takes it
        // from the option, so just this copy is given the text.
        QStyleOptionViewItem plain = opt;
        plain.text = label;
        const QImage expected = rowpicture(opt, [&](QPainter* p) { drawrowplainly(p, plain, highlight, path); });
        const QImage first = rowpicture(opt, [&](QPainter* p) { delegate.paint(p, opt, index); });
        // Compared pixel by pixel: a shift of one pixel or a different shade on a letter's edge
        // fails the test.
        QCOMPARE(first, expected);
        const int laidout = delegate.of_laidout();
        const int elided = delegate.of_elided();
        // Shows that the counter moves at all. If it stayed at zero, the equal counts after the
        // second drawing would say nothing about reuse.
        QVERIFY(laidout > 0);
        // The same row again: the same pixels from the texts kept.
        const QImage again = rowpicture(opt, [&](QPainter* p) { delegate.paint(p, opt, index); });
        QCOMPARE(again, expected);
        QCOMPARE(delegate.of_laidout(), laidout);
        QCOMPARE(delegate.of_elided(), elided);
        // On a screen of twice the pixels, as plainly drawn there.
        const QImage sharp = rowpicture(
            opt, [&](QPainter* p) { delegate.paint(p, opt, index); }, 2);
        QCOMPARE(sharp, rowpicture(
                            opt, [&](QPainter* p) { drawrowplainly(p, plain, highlight, path); }, 2));
    }

    void aPathElidesAsPlainlyAtEveryWidth_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("rtl");
        QTest::newRow("latin") << QStringLiteral("Orders")
                               << QStringLiteral("Administration › Settings archive 12 › Sales quarterly report 4711")
                               << false;
        // Combining accents: a cut never separates a letter from its marks.
        QTest::newRow("combining marks")
            << QStringLiteral("Re\u0301glages")
            << QStringLiteral("Pre\u0301fe\u0301rences › Ge\u0301ne\u0301ral › Syste\u0300me › Re\u0301seau") << false;
        QTest::newRow("hebrew, right to left")
            << QStringLiteral("הזמנות") << QStringLiteral("מכירות › דוחות רבעוניים › ארכיון 2024") << true;
    }

    void aPathElidesAsPlainlyAtEveryWidth()
    {
        QFETCH(QString, label);
        QFETCH(QString, path);
        QFETCH(bool, rtl);
        QListView view;
        view.setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        QStandardItemModel model;
        auto* item = new QStandardItem(label);
        item->setData(QVariant::fromValue(QList<int>{0}), quickopenmodel::highlightrole);
        item->setData(path, quickopenmodel::pathrole);
        model.appendRow(item);
        view.setModel(&model);
        // Every width from narrow to wide, then a band of widths as a label's highlights make them,
        // each in an order neither rising nor falling, so that widths between two drawn before take
        // what those kept. The band is drawn by a delegate of its own, which elides for fewer widths
        // than it draws.
        std::mt19937 shuffle(7);
        // Returns an empty string when all is well and otherwise what went wrong, because QCOMPARE
        // and QVERIFY leave with a bare return and cannot be used in a lambda that returns a
        // value. Both sweeps draw from one generator with a fixed seed, so the order of widths
        // repeats from run to run.
        const auto sweep = [&](int from, int to) {
            quickopendelegate delegate;
            QList<int> widths;
            for (int w = from; w <= to; ++w)
                widths.append(w);
            std::shuffle(widths.begin(), widths.end(), shuffle);
            for (const int width : widths) {
                const QStyleOptionViewItem opt = rowoption(view, width);
                QStyleOptionViewItem plain = opt;
                plain.text = label;
                const QImage expected = rowpicture(opt, [&](QPainter* p) { drawrowplainly(p, plain, {0}, path); });
                const QImage drawn = rowpicture(opt, [&](QPainter* p) { delegate.paint(p, opt, model.index(0, 0)); });
                if (drawn != expected)
                    return QStringLiteral("width %1 draws otherwise").arg(width);
            }
            // The band from 300 to 340 has 41 widths and spans 40, so it must elide fewer than 41
            // times to pass. The sweep from 60 to 520 spans 460, over the 100 in the condition,
            // and is judged by its pixels alone.
            return delegate.of_elided() < widths.size() || to - from > 100
                       ? QString()
                       : QStringLiteral("%1 elisions for %2 widths").arg(delegate.of_elided()).arg(widths.size());
        };
        const QString all = sweep(60, 520);
        QVERIFY2(all.isEmpty(), qPrintable(all));
        const QString band = sweep(300, 340);
        QVERIFY2(band.isEmpty(), qPrintable(band));
    }

    void aRowThatStaysIsNotShapedAgain()
    {
        shop s;
        s.ctrlk();
        // The cast takes the delegate the palette itself uses, so the counts are those of real
        // rows drawn through the list.
        auto* delegate = qobject_cast<quickopendelegate*>(s.popup()->of_list()->itemDelegate());
        QVERIFY(delegate);
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("ord"));
        QVERIFY(s.popup()->of_list()->grab().width() > 0); // paints every row
        const int typed = delegate->of_laidout();
        QVERIFY(typed > 0);
        // A repaint and a Backspace back to a query shown before lay nothing out anew; a new
        // query does.
        s.popup()->of_list()->grab();
        // An equal count means that the second picture of the same rows was drawn from layouts
        // already kept.
        QCOMPARE(delegate->of_laidout(), typed);
        // "orde" puts a fourth letter in bold, so its rows cannot use the layouts made for "ord"
        // and the count has to rise.
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_E);
        s.popup()->of_list()->grab();
        const int longer = delegate->of_laidout();
        QVERIFY(longer > typed);
        QTest::keyClick(s.popup()->of_edit(), Qt::Key_Backspace);
        s.popup()->of_list()->grab();
        // The rows of "ord" return after those of "orde" were drawn, so the kept layouts must
        // outlast at least one other query.
        QCOMPARE(delegate->of_laidout(), longer);
        s.popup()->of_close(false);
    }

    void theActionTableOpensIt()
    {
        shop s;
        QAction* action = s.w.explorer->of_getaction(exploreractions::quickopen);
        QVERIFY(action);
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
        // Triggered directly, without a key press, which checks the action's own connection apart
        // from the handling of the shortcut.
        action->trigger();
        QVERIFY(s.open());
        QCOMPARE(QApplication::focusWidget(), s.popup()->of_edit());
        // Ctrl+K again while open keeps it open and selects the query, to type a new one.
        QTest::keyClicks(s.popup()->of_edit(), QStringLiteral("sa"));
        action->trigger();
        QVERIFY(s.open());
        // With the old query selected, the next key replaces it. Had the second trigger closed the
        // palette or cleared the text, there would be nothing to select.
        QCOMPARE(s.popup()->of_edit()->selectedText(), QStringLiteral("sa"));
        s.popup()->of_close(false);
    }
};

// Supplies the program's entry point for the class. As the class with Q_OBJECT is defined in this
// source file and not in a header, its moc output is included after it, where the definition is
// complete.
ZEMEXP_TEST_MAIN(test_quickopen)
#include "test_quickopen.moc"
