// zemexp-bench-bare: the start-up twin. A bare window with the same six widget kinds as the
// explorer (toolbar, splitter, tree, title label, tabs, status bar), shown, painted, then gone.
// `--screenshot FILE` follows the demo's own screenshot steps (show, let the window settle for the
// same fixed time, grab, save as PNG), so that the steps both processes share cancel out and the
// difference is what the explorer itself costs to start.

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPixmap>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The demo's --screenshot waits this long for its window to settle before grabbing it.
constexpr int settlems = 300;

QtMessageHandler previous = nullptr;

void quiethandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previous)
        previous(type, context, message);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previous = qInstallMessageHandler(quiethandler);
    QApplication app(argc, argv);
    QString shot;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--screenshot"))
            shot = args[i + 1];
    }

    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* toolbar = new QToolBar(&window);
    for (const char* text : {"Back", "Forward", "Up", "Folders", "Close"})
        toolbar->addAction(QString::fromLatin1(text));
    auto* splitter = new QSplitter(&window);
    auto* tree = new QTreeWidget(splitter);
    tree->setHeaderHidden(true);
    for (const char* text : {"Home", "Orders", "Customers", "Reports", "Settings"})
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromLatin1(text))));
    auto* right = new QWidget(splitter);
    auto* rightlayout = new QVBoxLayout(right);
    rightlayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Home"), right);
    auto* tabs = new QTabWidget(right);
    tabs->addTab(new QWidget, QStringLiteral("Home"));
    rightlayout->addWidget(title);
    rightlayout->addWidget(tabs, 1);
    auto* status = new QStatusBar(&window);
    status->addWidget(new QLabel(QStringLiteral("Ready")), 1);
    outer->addWidget(toolbar);
    outer->addWidget(splitter, 1);
    outer->addWidget(status);
    window.resize(1200, 800); // the demo's window size: both pictures have as many pixels to encode
    window.show();
    QCoreApplication::processEvents();
    if (shot.isEmpty())
        return 0;

    QEventLoop loop;
    QTimer::singleShot(settlems, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::processEvents();
    return window.grab().save(shot, "PNG") ? 0 : 1;
}
