// Start-up in a build that leaves the style out: the "Error" dialog, then the
// window in the default look.
#include <QLabel>

#include "QtTestSupport.h"
#include "app/qt/Startup.h"
#include "camera/virtual/Scenario.h"
#include "ui/qt/StyleManager.h"

using namespace frametick;
using namespace frametick::qttest;

class StartupWithoutStyleTest : public QObject {
    Q_OBJECT

private slots:
    void missingStyleIsReportedAndTheWindowOpensInTheDefaultLook() {
        QVERIFY(!QFile::exists(ui::qt::styleResourcePath(QStringLiteral("Auric"))));
        auto backend = virtualBackend(virtualcam::builtinScenario());
        MessageBoxCatcher catcher;
        const auto form = app::startUp(*backend);

        QCOMPARE(catcher.seen().size(), std::size_t(1));
        const SeenBox& box = catcher.seen().front();
        QCOMPARE(box.caption, QStringLiteral("Error"));
        QCOMPARE(box.text, QStringLiteral("Style 'Auric' not found"));
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Close));
        QVERIFY(box.modal);

        QVERIFY(form->isVisible());
        QVERIFY(qApp->styleSheet().isEmpty());
        QCOMPARE(form->statusPanel()->text(), QStringLiteral("Please Connect Camera To USB ..."));
    }
};

FRAMETICK_QT_TEST_MAIN(StartupWithoutStyleTest)
#include "StartupWithoutStyleTest.moc"
