/*
 * Builds a plain Qt window: a toolbar on top, a splitter with a tree and a tabbed side in the
 * middle, a status bar below. The constructor creates the widgets, nests them and, if asked, shows
 * the window and lets it settle. The widgets all hang below the window, so resetting it in the
 * destructor destroys them together.
 */
#include "rawshell.h"

#include <QApplication>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zxbench {

rawshell::rawshell(QTreeView* atree, bool show) : window(std::make_unique<QWidget>()), tree(atree)
{
    auto* outer = new QVBoxLayout(window.get());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    toolbar = new QToolBar(window.get());
    // The explorer's five buttons, with the style's pictures as a plain toolbar would have them;
    // the last one is Close.
    const std::pair<const char*, QStyle::StandardPixmap> buttons[] = {{"Back", QStyle::SP_ArrowBack},
                                                                      {"Forward", QStyle::SP_ArrowForward},
                                                                      {"Up", QStyle::SP_ArrowUp},
                                                                      {"Folders", QStyle::SP_DirIcon},
                                                                      {"Close", QStyle::SP_DialogCloseButton}};
    // Each pass overwrites closeaction, so after the loop it holds the last entry; Close must stay
    // at the end of the list.
    for (const auto& [text, pixmap] : buttons)
        closeaction = toolbar->addAction(QApplication::style()->standardIcon(pixmap), QString::fromLatin1(text));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->setIconSize(QSize(24, 24));
    splitter = new QSplitter(window.get());
    status = new QStatusBar(window.get());
    statuslabel = new QLabel(status);
    status->addWidget(statuslabel, 1);
    // From here the splitter, and through it the window, owns the caller's view.
    tree->setParent(splitter);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* right = new QWidget(splitter);
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    rightlayout->setSpacing(0);
    title = new QLabel(right);
    // Set up like the library's tab strip: scrolling, closable, borderless, a corner button.
    tabs = new QTabWidget(right);
    tabs->setDocumentMode(true);
    tabs->setTabsClosable(true);
    tabs->setUsesScrollButtons(true);
    tabs->tabBar()->setSelectionBehaviorOnRemove(QTabBar::SelectRightTab);
    auto* corner = new QToolButton(tabs);
    corner->setAutoRaise(true);
    tabs->setCornerWidget(corner, Qt::TopRightCorner);
    rightlayout->addWidget(title);
    rightlayout->addWidget(tabs, 1);
    // The tree goes in first to be the left pane; the sizes below, 260 + 740, add up to the
    // window's width of 1000.
    splitter->addWidget(tree);
    splitter->addWidget(right);
    splitter->setSizes({260, 740});
    outer->addWidget(toolbar);
    outer->addWidget(splitter, 1);
    outer->addWidget(status);
    window->resize(1000, 700);
    if (show) {
        window->show();
        settle();
    }
}

rawshell::~rawshell()
{
    window.reset();
    // Deletions queued while the window was torn down run now, not during a later measurement.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void settle()
{
    // processEvents() alone leaves deferred deletions waiting when no event loop runs, so they are
    // sent explicitly; the rounds repeat because handling one event can post another.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace zxbench
