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
#include "cardcount/CardCountingBackend.h"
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

    // Connect on bodies other than an EOS, as the program builds its backend: the
    // count, where the tooltip says it came from, and the status bar; for a count from
    // the card, the line under the fields names the card's photo, and a reading without
    // a count leaves the line empty.
    void connectShowsTheCountAndItsSource_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("tooltipStart");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("meaning");  // the line under the fields; null: not checked
        QTest::newRow("Fujifilm X-T3") << "fujifilm-x-t3.json" << "13531" << "from the camera over USB"
                                       << "Shutter Count Done!" << QString();
        QTest::newRow("OM System OM-1") << "om-system-om-1.json" << "4017" << "from the camera over USB"
                                        << "Shutter Count Done!" << QString();
        QTest::newRow("Nikon D5300, its card")
            << "nikon-d5300-card.json" << "7757"
            << "from the photo DSC_7757.JPG on the camera's card, taken 2015-02-13 13:51:35\nWear: 7.8% of 100,000"
            << "Shutter Count Done!" << "8% of 100,000 rated (maker)\nFrom the card's photo DSC_7757.JPG";
        QTest::newRow("Canon EOS R5, its card")
            << "canon-eos-r5-card.json" << "12260"
            << "from the photo IMG_0484.HIF on the camera's card, taken 2021-02-18 19:54:47+00:00" << "Shutter Count Done!"
            << "2% of 500,000 rated (review)\nFrom the card's photo IMG_0484.HIF";  // 2.452%
        QTest::newRow("empty card") << "nikon-d5300-empty-card.json" << "" << ""
                                    << "Error! The camera's card holds no photo: take one photo and read again." << "";
        QTest::newRow("another body's photo")
            << "nikon-d5300-other-body.json" << "" << ""
            << "Error! The newest photo on the camera's card, DSC_7757.JPG, was taken by another body (NIKON D5300, "
               "serial 2567806): it gives no count for this one." << "";
    }

    void connectShowsTheCountAndItsSource() {
        QFETCH(QString, body);
        QFETCH(QString, count);
        QFETCH(QString, tooltipStart);
        QFETCH(QString, status);
        QFETCH(QString, meaning);
        QTemporaryDir home;
        QVERIFY(home.isValid());
        qputenv("HOME", home.path().toLocal8Bit());
        ptpip::testing::ChildProcess emulator(
            {FRAMETICK_EMULATOR, "--scenario=" FRAMETICK_PTPIP_BODY_DIR "/" + body.toStdString(),
             "--fixtures=" FRAMETICK_PHOTO_FIXTURES, "--idle-timeout=30"},
            {{"HOME", home.path().toStdString()}});
        const auto port = emulator.readLine(10s);
        QVERIFY2(port.has_value(), "the emulator printed no port");

        cardcount::CardCountingBackend backend(
            std::make_unique<gphoto2::Gphoto2Backend>("ptpip:127.0.0.1:" + *port + ":" + *port));
        ui::qt::TForm1 form(backend);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.findChild<QPushButton*>("Button1"), Qt::LeftButton);

        auto* countField = form.findChild<QLineEdit*>("Edit4");
        QCOMPARE(countField->text(), count);
        QVERIFY2(countField->toolTip().startsWith(tooltipStart), qPrintable(countField->toolTip()));
        QCOMPARE(form.statusPanel()->text(), status);
        if (!meaning.isNull()) QCOMPARE(form.findChild<QLabel*>("MeaningText")->text(), meaning);
    }
};

FRAMETICK_QT_TEST_MAIN(WindowOverPtpIpTest)
#include "WindowOverPtpIpTest.moc"
