// Start-up with the style carried: title, the Auric look made from the one palette,
// no dialog; and how an exception's message is shown.
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <stdexcept>

#include "QtTestSupport.h"
#include "app/qt/Startup.h"
#include "camera/virtual/Scenario.h"
#include "ui/AppTexts.h"
#include "ui/AuricPalette.h"
#include "ui/qt/AuricStyleSheet.h"
#include "ui/qt/Dialogs.h"
#include "ui/qt/StyleManager.h"

using namespace frametick;
using namespace frametick::qttest;

namespace {

QString hex(ui::auric::Colour c) {
    return QStringLiteral("#%1%2%3").arg(c.r, 2, 16, QLatin1Char('0')).arg(c.g, 2, 16, QLatin1Char('0')).arg(c.b, 2, 16, QLatin1Char('0'));
}

}  // namespace

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void startUpSetsTitleAndStyleWithoutADialog() {
        auto backend = virtualBackend(virtualcam::builtinScenario());
        MessageBoxCatcher catcher;
        const auto form = app::startUp(*backend);
        QVERIFY(form->isVisible());
        QCOMPARE(ui::qt::Application::title(), QStringLiteral("Frametick v1.0 for Canon EOS DSLR"));
        QVERIFY(!qApp->styleSheet().isEmpty());
        QCOMPARE(qApp->styleSheet(), QString::fromStdString(ui::qt::auricStyleSheet()));
        QTest::qWait(50);
        QVERIFY(catcher.seen().empty());
        // The sheet colours the window; its fonts stay the designed ones.
        for (const char* name : {"Edit1", "Label8", "Button1", "GroupBox1", "Label3"}) {
            const QFontInfo font(form->findChild<QWidget*>(name)->font());
            QCOMPARE(font.pixelSize(), 11);
            if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) QCOMPARE(font.family(), QStringLiteral("Tahoma"));
        }
        QCOMPARE(QFontInfo(form->findChild<QWidget*>("Label10")->font()).pixelSize(), 16);
    }

    // The line under the fields says how Connect reached the camera, as the program
    // chose it: the virtual camera, a PTP/IP port, or USB (a port or none).
    void meaningLineSaysHowTheCameraWasReached_data() {
        QTest::addColumn<bool>("virtualCamera");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("origin");
        QTest::newRow("virtual camera") << true << QString() << "From the virtual camera";
        QTest::newRow("PTP/IP port") << false << "ptpip:192.168.1.10" << "Over the network (PTP/IP)";
        QTest::newRow("USB port") << false << "usb:001,004" << "Over USB";
        QTest::newRow("no port") << false << QString() << "Over USB";
    }
    void meaningLineSaysHowTheCameraWasReached() {
        QFETCH(bool, virtualCamera);
        QFETCH(QString, port);
        QFETCH(QString, origin);
        auto backend = virtualBackend(virtualcam::builtinScenario());
        MessageBoxCatcher catcher;
        const auto form = app::startUp(*backend, {}, {}, nullptr, ui::cameraOrigin(virtualCamera, port.toStdString()));
        form->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        const QString text = form->findChild<QLabel*>(QStringLiteral("MeaningText"))->text();
        QCOMPARE(text.section(QLatin1Char('\n'), 1, 1), origin);
    }

    void carriedStyleIsMadeFromEveryPaletteColour() {
        QFile carried(ui::qt::styleResourcePath(QStringLiteral("Auric")));
        QVERIFY(carried.open(QIODevice::ReadOnly));
        const QString sheet = QString::fromUtf8(carried.readAll());
        using namespace ui::auric;
        for (const auto& colour : {kWindow, kField, kText, kGold, kButton, kButtonText, kButtonHot, kDisabledText,
                                   kStatusBar, kLink, kSelection})
            QVERIFY2(sheet.contains(hex(colour)), qPrintable(hex(colour)));
        QVERIFY(!sheet.contains(QLatin1Char('@')));
    }

    void unknownStyleIsReportedOnlyWhenAsked() {
        MessageBoxCatcher catcher;
        const QString before = qApp->styleSheet();
        QVERIFY(!ui::qt::trySetStyle(QStringLiteral("Nonesuch"), false));
        QTest::qWait(20);
        QVERIFY(catcher.seen().empty());
        QVERIFY(!ui::qt::trySetStyle(QStringLiteral("Nonesuch"), true));
        QCOMPARE(catcher.seen().size(), std::size_t(1));
        QCOMPARE(catcher.seen().front().text, QStringLiteral("Style 'Nonesuch' not found"));
        QCOMPARE(qApp->styleSheet(), before);
    }

    void exceptionTextGetsAFullStopAfterHigherCharacters_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Access denied" << "Access denied.";
        QTest::newRow("digit") << "Error 42" << "Error 42.";
        QTest::newRow("full stop") << "Done." << "Done.";
        QTest::newRow("exclamation") << "Failed!" << "Failed!";
        QTest::newRow("closing parenthesis") << "Failed (code 5)" << "Failed (code 5)";
        QTest::newRow("slash") << "a/b/" << "a/b/.";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("non-ASCII") << QStringLiteral("Kamera weg \u00e4") << QStringLiteral("Kamera weg \u00e4.");
    }

    void exceptionTextGetsAFullStopAfterHigherCharacters() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(ui::qt::exceptionDisplayText(message), shown);
    }

    void exceptionMessageIsTheInnermostNonEmptyOne() {
        try {
            try {
                try {
                    throw std::runtime_error("inner cause");
                } catch (...) {
                    std::throw_with_nested(std::runtime_error(""));
                }
            } catch (...) {
                std::throw_with_nested(std::runtime_error("outer"));
            }
        } catch (const std::exception& e) {
            QCOMPARE(ui::qt::exceptionMessage(e), std::string("inner cause"));
        }
        QCOMPARE(ui::qt::exceptionMessage(std::runtime_error("alone")), std::string("alone"));
    }

    void exceptionIsShownUnderTheTitleWithTheErrorIcon() {
        ui::qt::Application::setTitle(QStringLiteral("Frametick v1.0 for Canon EOS DSLR"));
        MessageBoxCatcher catcher;
        ui::qt::showException(std::runtime_error("no more memory"));
        ui::qt::showException(QString());
        QCOMPARE(catcher.seen().size(), std::size_t(2));
        QCOMPARE(catcher.seen()[0].caption, QStringLiteral("Frametick v1.0 for Canon EOS DSLR"));
        QCOMPARE(catcher.seen()[0].text, QStringLiteral("no more memory."));
        QCOMPARE(catcher.seen()[0].icon, QMessageBox::Critical);
        QCOMPARE(catcher.seen()[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(catcher.seen()[1].text, QString());
    }

    // Whatever a handler throws is shown, and the event loop goes on.
    void applicationShowsWhatEscapesAHandler() {
        ui::qt::Application::setTitle(QStringLiteral("Frametick v1.0 for Canon EOS DSLR"));
        MessageBoxCatcher catcher;
        QTimer::singleShot(0, [] { throw std::runtime_error("handler failed"); });
        QTRY_COMPARE(catcher.seen().size(), std::size_t(1));
        QTimer::singleShot(0, [] { throw 42; });
        QTRY_COMPARE(catcher.seen().size(), std::size_t(2));
        bool ranAfter = false;
        QTimer::singleShot(0, [&] { ranAfter = true; });
        QTRY_VERIFY(ranAfter);
        QCOMPARE(catcher.seen()[0].caption, QStringLiteral("Frametick v1.0 for Canon EOS DSLR"));
        QCOMPARE(catcher.seen()[0].text, QStringLiteral("handler failed."));
        QCOMPARE(catcher.seen()[0].icon, QMessageBox::Critical);
        QCOMPARE(catcher.seen()[1].caption, QStringLiteral("Frametick v1.0 for Canon EOS DSLR"));
        QCOMPARE(catcher.seen()[1].text, QString());
    }
};

FRAMETICK_QT_TEST_MAIN(StartupTest)
#include "StartupTest.moc"
