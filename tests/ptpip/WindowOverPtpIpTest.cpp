// The window on the Linux camera SDK: Connect reads the emulated EOS body through the
// real libgphoto2 and shows what frametick-cli prints.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "camera/FieldTable.h"
#include "camera/gphoto2/Gphoto2Backend.h"
#include "ui/qt/MainForm.h"

using namespace frametick;
using namespace std::chrono_literals;

class WindowOverPtpIpTest : public QObject {
    Q_OBJECT

private slots:
    void connectShowsTheBodysSevenValues() {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // libgphoto2 keeps its settings under HOME: a temporary one, not the user's.
        qputenv("HOME", home.path().toLocal8Bit());
        ptpip::testing::ChildProcess emulator(
            {FRAMETICK_EMULATOR, "--scenario=" FRAMETICK_SCENARIO_DIR "/good.json", "--idle-timeout=30"},
            {{"HOME", home.path().toStdString()}});
        const auto port = emulator.readLine(10s);
        QVERIFY2(port.has_value(), "the emulator printed no port");

        gphoto2::Gphoto2Backend backend("ptpip:127.0.0.1:" + *port + ":" + *port);
        ui::qt::TForm1 form(backend);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);

        const auto text = [&form](Field field) {
            return form.findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(static_cast<int>(field) + 1))->text();
        };
        QCOMPARE(text(Field::Edit1), QStringLiteral("Canon EOS 7D"));
        QCOMPARE(text(Field::Edit2), QStringLiteral("0580123456"));
        QCOMPARE(text(Field::Edit3), QStringLiteral("2.0.3"));
        QCOMPARE(text(Field::Edit4), QStringLiteral("12345"));
        QCOMPARE(text(Field::Edit5), QStringLiteral("Ada Lovelace"));
        QCOMPARE(text(Field::Edit6), QStringLiteral("Ada L."));
        QCOMPARE(text(Field::Edit7), QStringLiteral("(c) 2026 Ada Lovelace"));
        QCOMPARE(form.statusPanel()->text(), QStringLiteral("Shutter Count Done!"));
        QVERIFY(form.findChild<QPushButton*>("Button1")->isEnabled());
    }
};

FRAMETICK_QT_TEST_MAIN(WindowOverPtpIpTest)
#include "WindowOverPtpIpTest.moc"
