// The window's context menu on X11 (under Xvfb): its items and when each can act,
// Open Photos through the file dialog, Copy Reading read back from the X clipboard
// with xclip against the command line's plain output, Save Report against the page
// --report writes, and hostile texts in both.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <iostream>

#include "QtTestSupport.h"
#include "keeping/HistoryRecording.h"
#include "keeping/WindowSharing.h"
#include "camera/FieldTable.h"
#include "camera/virtual/Scenario.h"
#include "history/Location.h"
#include "history/sqlite/SqliteStore.h"
#include "report/ReportFileName.h"
#include "ui/ContextMenu.h"
#include "ui/PhotoTexts.h"
#include "ui/qt/MainForm.h"
#include "ui/qt/QtText.h"

using namespace frametick;
using namespace frametick::qttest;
using ui::qt::TForm1;
namespace menu_text = ui::menu_text;

namespace {

const QString kScenarios = QStringLiteral(FRAMETICK_SCENARIOS);
const QString kFixtures = QStringLiteral(FRAMETICK_PHOTO_FIXTURES);
const QString kCli = QStringLiteral(FRAMETICK_CLI);

QString u(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

app::HistoryOptions withoutHistory() {
    app::HistoryOptions options;
    options.noHistory = true;
    return options;
}

// The window as the program builds it, with the history off.
struct Window {
    explicit Window(std::unique_ptr<CameraBackend> b)
        : backend(std::move(b)), session(withoutHistory(), environment, std::cerr, "frametick"),
          sharing(session, std::cerr), form(*backend) {
        form.setSharing(&sharing);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The shortcuts act in the active window, as a user's keys reach it.
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }
    QAction* action(ui::MenuCommand command) const { return form.menuAction(command); }
    void connectCamera() { form.findChild<QPushButton*>(QStringLiteral("Button1"))->click(); }
    QString status() const { return form.statusPanel()->text(); }

    std::unique_ptr<CameraBackend> backend;
    history::ProcessEnvironment environment;
    app::HistorySession session;
    app::WindowSharing sharing;
    TForm1 form;
};

std::unique_ptr<CameraBackend> scenario(const QString& name) {
    return virtualBackend(virtualcam::loadScenarioFile((kScenarios + '/' + name).toStdString()));
}

// The command line's standard output for the same reading, without a history.
QByteArray cliOutput(const QStringList& arguments) {
    QProcess cli;
    cli.start(kCli, QStringList{QStringLiteral("--no-history")} + arguments);
    if (!cli.waitForFinished(60000)) return "(frametick-cli did not finish)";
    return cli.readAllStandardOutput();
}

// The X clipboard as another program reads it; the window answers it meanwhile.
QByteArray xclipClipboard() {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForStarted(10000)) return "(xclip did not start)";
    QDeadlineTimer deadline(20000);
    while (xclip.state() != QProcess::NotRunning && !deadline.hasExpired()) QTest::qWait(20);
    if (xclip.state() != QProcess::NotRunning) return "(xclip did not finish)";
    return xclip.readAllStandardOutput();
}

// Runs `drive` on the modal dialog of `T` the next action opens, once it is shown.
template <typename T>
void whenShown(std::function<void(T*)> drive, bool& driven) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, drive, &driven] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        driven = true;
        drive(dialog);
        // A check that failed inside leaves no dialog open to wait on.
        if (QTest::currentTestFailed() && dialog->isVisible()) dialog->reject();
    });
    timer->start();
}

// The file dialog's Open or Save button, as a user presses it.
void pressAccept(QFileDialog* dialog) {
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QPushButton* accept = buttons->button(QDialogButtonBox::Open);
    if (!accept) accept = buttons->button(QDialogButtonBox::Save);
    QVERIFY(accept);
    // Enabled once the dialog has found the typed names in its folder.
    QTRY_VERIFY_WITH_TIMEOUT(accept->isEnabled(), 10000);
    QTest::mouseClick(accept, Qt::LeftButton);
}

// Fills the file dialog's name field (as a user types or pastes, without the
// completion list typing opens) and presses its Open button.
void typeFileName(QFileDialog* dialog, const QString& text) {
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(text);
    pressAccept(dialog);

}

// The chart's points: each point's count and date.
QStringList chartPoints(const QByteArray& page) {
    QStringList points;
    static const QRegularExpression point(QStringLiteral("data-count=\"(\\d+)\" data-date=\"([^\"]*)\""));
    for (auto it = point.globalMatch(QString::fromUtf8(page)); it.hasNext();) {
        const auto m = it.next();
        points << m.captured(1) + '@' + m.captured(2);
    }
    return points;
}

QByteArray slurp(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot read " + path.toUtf8() + ")");
}

}  // namespace

class ContextMenuTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    void initTestCase() {
        // Documents is where Save Report proposes to save; photos read from here too.
        QVERIFY(home_.isValid());
        qputenv("HOME", home_.path().toUtf8());
        qunsetenv("XDG_DOCUMENTS_DIR");
        qputenv("XDG_CONFIG_HOME", (home_.path() + QStringLiteral("/config")).toUtf8());
        QVERIFY(QDir(home_.path()).mkpath(QStringLiteral("Documents")));
        ui::qt::Application::setTitle(QStringLiteral("Frametick"));
        QVERIFY2(QGuiApplication::platformName() == QStringLiteral("xcb"), "runs on X11, under Xvfb");
    }

    // Every item shown in order with its caption and shortcut; an item that cannot act
    // is there, disabled; a camera reading turns Copy and Save on, a reading that found
    // no camera turns them off again.
    void itemsAndWhenTheyCanAct() {
        Window w(std::make_unique<SwitchableBackend>(scenario(QStringLiteral("good.json"))));
        const struct {
            ui::MenuCommand command;
            const char* caption;
            const char* keys;
        } expected[] = {
            {ui::MenuCommand::OpenPhotos, "Open Photos\u2026", "Ctrl+O"},
            {ui::MenuCommand::CopyReading, "Copy Reading", "Ctrl+Shift+C"},
            {ui::MenuCommand::SaveReport, "Save Report\u2026", "Ctrl+S"},
        };
        // A right-click on a label of the group box opens the menu (on the link it
        // opens the address, as it always did: AboutAndLinkTest).
        auto* menu = w.form.findChild<QMenu*>(QStringLiteral("ContextMenu"));
        QVERIFY(menu);
        auto* label = w.form.findChild<QLabel*>(QStringLiteral("Label3"));
        QTest::mouseClick(label, Qt::RightButton, {}, QPoint(5, 5));
        QTRY_VERIFY(menu->isVisible());
        const auto actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(actions[i]->text(), QString::fromUtf8(expected[i].caption));
            QCOMPARE(actions[i]->shortcut().toString(), QString::fromLatin1(expected[i].keys));
            QCOMPARE(actions[i], w.action(expected[i].command));
            QVERIFY(actions[i]->isVisible());
        }
        const auto enabled = [&] {
            return QList<bool>{actions[0]->isEnabled(), actions[1]->isEnabled(), actions[2]->isEnabled()};
        };
        QCOMPARE(enabled(), (QList<bool>{true, false, false}));
        menu->hide();

        // Connect without a camera leaves them off; a reading turns them on, and they
        // stay on while its fields are shown, after a Connect that found no camera.
        auto& backend = static_cast<SwitchableBackend&>(*w.backend);
        backend.replace(scenario(QStringLiteral("no-camera.json")));
        w.connectCamera();
        QCOMPARE(enabled(), (QList<bool>{true, false, false}));
        backend.replace(scenario(QStringLiteral("good.json")));
        w.connectCamera();
        QCOMPARE(enabled(), (QList<bool>{true, true, true}));
        backend.replace(scenario(QStringLiteral("no-camera.json")));
        w.connectCamera();
        QCOMPARE(enabled(), (QList<bool>{true, true, true}));
        // A camera that gives no count: its reading can be copied, there is no report.
        backend.replace(scenario(QStringLiteral("no-shutter-counter.json")));
        w.connectCamera();
        QCOMPARE(enabled(), (QList<bool>{true, true, false}));

        // Shift+F10 opens it from the keyboard.
        menu->hide();
        QTest::keyClick(&w.form, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menu->isVisible());
        menu->hide();
        // The group box says how to read photos.
        QCOMPARE(w.form.findChild<QWidget*>(QStringLiteral("GroupBox1"))->toolTip(), u(menu_text::kGroupTooltip));
    }

    // Ctrl+Shift+C with a field focused puts the whole reading on the clipboard, as the
    // command line prints it; Ctrl+C in a field still copies only its selection.
    void copyReadingIsTheCommandLinesText_data() {
        QTest::addColumn<QString>("scenarioFile");
        QTest::newRow("a reading") << QStringLiteral("good.json");
        QTest::newRow("a worn body") << QStringLiteral("worn-body.json");
        QTest::newRow("no count") << QStringLiteral("no-shutter-counter.json");
        QTest::newRow("8-bit texts") << QStringLiteral("high-bytes.json");
    }
    void copyReadingIsTheCommandLinesText() {
        QFETCH(QString, scenarioFile);
        Window w(scenario(scenarioFile));
        w.connectCamera();
        auto* serial = w.form.findChild<QLineEdit*>(QStringLiteral("Edit2"));
        serial->setFocus();
        serial->selectAll();
        QTest::keyClick(serial, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), serial->text());
        const QString before = w.status();
        QCOMPARE(xclipClipboard(), serial->text().toUtf8());

        QTest::keyClick(serial, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.status(), u(menu_text::kReadingCopied));
        QVERIFY(before != w.status());
        const QByteArray cli = cliOutput({QStringLiteral("--virtual-camera=") + kScenarios + '/' + scenarioFile});
        QVERIFY(!cli.isEmpty());
        QCOMPARE(xclipClipboard(), cli);
    }

    // Open Photos: the dialog offers the photo types and "All files"; the files typed
    // into it are read as a drop; the photo's reading is copied as --photo prints it.
    void openPhotosThroughTheDialog() {
        Window w(scenario(QStringLiteral("good.json")));
        const QString photos = home_.path() + QStringLiteral("/photos");
        QVERIFY(QDir().mkpath(photos));
        QVERIFY(QFile::copy(kFixtures + QStringLiteral("/Stonehenge.exv"), photos + QStringLiteral("/Stonehenge.exv")));
        QVERIFY(QFile::copy(kFixtures + QStringLiteral("/RAW_PENTAX_K30.exv"), photos + QStringLiteral("/K30.exv")));
        bool driven = false;
        QStringList filters;
        whenShown<QFileDialog>(
            [&](QFileDialog* dialog) {
                filters = dialog->nameFilters();
                dialog->setDirectory(photos);
                typeFileName(dialog, QStringLiteral("\"K30.exv\" \"Stonehenge.exv\""));
            },
            driven);
        QTest::keyClick(&w.form, Qt::Key_O, Qt::ControlModifier);
        QVERIFY(driven);
        QCOMPARE(filters.size(), 2);
        QVERIFY(filters[0].startsWith(u(menu_text::kPhotoTypesName)));
        for (const char* pattern : {"*.nef", "*.NEF", "*.cr3", "*.jpg", "*.exv"})
            QVERIFY2(filters[0].contains(QString::fromLatin1(pattern)), pattern);
        QCOMPARE(filters[1], QStringLiteral("All files (*)"));
        // The first with a count, as a drop reads them.
        QVERIFY2(w.status().startsWith(ui::qt::fromAnsi(ui::photo_text::kDone)), qPrintable(w.status()));
        QVERIFY(w.action(ui::MenuCommand::SaveReport)->isEnabled());

        const QString shown = w.form.findChild<QLineEdit*>(QStringLiteral("Edit1"))->text();
        const QString file = photos + (shown.contains(QStringLiteral("K-30")) ? QStringLiteral("/K30.exv")
                                                                             : QStringLiteral("/Stonehenge.exv"));
        w.action(ui::MenuCommand::CopyReading)->trigger();
        // --photo prints each photo's block, an empty line, then its summary of bodies.
        const QByteArray copied = xclipClipboard();
        const QByteArray cli = cliOutput({QStringLiteral("--photo"), file});
        QVERIFY2(copied.startsWith("File: " + file.toUtf8() + '\n'), copied.constData());
        QCOMPARE(cli.left(copied.size() + 1), copied + '\n');
        QVERIFY(cli.mid(copied.size() + 1).startsWith("Bodies\n"));
    }

    // Save Report proposes "<model> <serial> <date>.html" in Documents, writes the page
    // --report writes for the body (the same count and chart points), says so in the
    // status bar and offers to open it.
    void saveReportWritesTheCommandLinesPage() {
        Window w(scenario(QStringLiteral("good.json")));
        const QString photo = kFixtures + QStringLiteral("/Stonehenge.exv");
        w.form.openFiles({photo.toStdString()});
        QVERIFY(w.action(ui::MenuCommand::SaveReport)->isEnabled());

        bool driven = false, asked = false;
        QString proposed, folder;
        whenShown<QFileDialog>(
            [&](QFileDialog* dialog) {
                proposed = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                folder = dialog->directory().absolutePath();
                whenShown<QMessageBox>(
                    [&](QMessageBox* box) {
                        QCOMPARE(box->text(), u(menu_text::kOpenReportQuestion));
                        box->button(QMessageBox::No)->click();
                    },
                    asked);
                pressAccept(dialog);
            },
            driven);
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(driven);
        QVERIFY(asked);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        QCOMPARE(proposed, QStringLiteral("NIKON D5300 2567806 ") + today + QStringLiteral(".html"));
        QCOMPARE(folder, QDir(home_.path() + QStringLiteral("/Documents")).absolutePath());
        QCOMPARE(w.status(), u(menu_text::reportSaved(proposed.toStdString())));
        const QByteArray page = slurp(folder + '/' + proposed);

        const QString cliPage = home_.path() + QStringLiteral("/cli.html");
        cliOutput({QStringLiteral("--photo"), photo, QStringLiteral("--report"), cliPage});
        const QByteArray expected = slurp(cliPage);
        QVERIFY(!chartPoints(expected).isEmpty());
        QCOMPARE(chartPoints(page), chartPoints(expected));
        // The same page but for the moment it was made.
        static const QRegularExpression madeAt(QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ?)"));
        QCOMPARE(QString::fromUtf8(page).replace(madeAt, QString()), QString::fromUtf8(expected).replace(madeAt, QString()));
    }

    // A Fujifilm photo's image counter: Save Report writes the page --photo --report
    // writes, the count as an image count, with no wear and no point on the chart.
    void saveReportOfAnImageCountIsTheCommandLinesPage() {
        Window w(scenario(QStringLiteral("good.json")));
        const QString photo = kFixtures + QStringLiteral("/exiv2-pr1409.exv");
        w.form.openFiles({photo.toStdString()});
        QVERIFY(w.action(ui::MenuCommand::SaveReport)->isEnabled());
        const QString page = home_.path() + QStringLiteral("/window.html");
        QCOMPARE(w.sharing.saveReport(w.form.readings().shown(), page.toStdString()), std::string());
        const QByteArray html = slurp(page);
        QVERIFY2(html.contains("<td id=\"shutter_count\">image count 7 (not a shutter count)</td>"), html.constData());
        QVERIFY(html.contains("<p id=\"pace\">An image count gives no pace.</p>"));
        QVERIFY(!html.contains("data-count="));

        const QString cliPage = home_.path() + QStringLiteral("/cli.html");
        cliOutput({QStringLiteral("--photo"), photo, QStringLiteral("--report"), cliPage});
        static const QRegularExpression madeAt(QStringLiteral(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ?)"));
        QCOMPARE(QString::fromUtf8(html).replace(madeAt, QString()),
                 QString::fromUtf8(slurp(cliPage)).replace(madeAt, QString()));
    }

    // Where the history knows the body, the line under the fields gives its pace and
    // the projected end of its rated life beneath where the count came from, as
    // frametick-cli --history says them for the same history.
    void meaningLineGivesThePaceTheHistoryKnows() {
        const QString file = home_.path() + QStringLiteral("/pace.sqlite");
        {
            auto opened = history::SqliteStore::open(file.toStdString());
            QVERIFY(opened.store);
            history::Reading earlier;
            earlier.make = "Canon";
            earlier.model = "Canon EOS 7D";
            earlier.serial = "0580123456";
            earlier.shutterCount = 2345;
            earlier.origin = "usb";
            const QDateTime then = QDateTime::currentDateTimeUtc().addDays(-90);
            earlier.recordedAt = earlier.readAt = then.toString(Qt::ISODate).toStdString();
            QCOMPARE(opened.store->record(earlier, nullptr), std::string());
        }
        history::FixedEnvironment environment({{"FRAMETICK_HISTORY", file.toStdString()}, {"HOME", home_.path().toStdString()}});
        auto backend = scenario(QStringLiteral("good.json"));
        app::HistorySession session(app::HistoryOptions{}, environment, std::cerr, "frametick");
        app::WindowSharing sharing(session, std::cerr);
        app::WindowRecorder recording(session, "usb");
        TForm1 form(*backend);
        form.readings().setRecorder(recording.recorder());
        form.setSharing(&sharing);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        const QStringList lines = form.findChild<QLabel*>(QStringLiteral("MeaningText"))->text().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1], QStringLiteral("Over USB"));

        QProcess cli;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(QStringLiteral("FRAMETICK_HISTORY"), file);
        cli.setProcessEnvironment(variables);
        cli.start(kCli, {QStringLiteral("--history"), QStringLiteral("0580123456")});
        QVERIFY(cli.waitForFinished(60000));
        const QString summary = QString::fromUtf8(cli.readAllStandardOutput()).section('\n', 0, 0);
        static const QRegularExpression pace(QStringLiteral(R"([0-9,]+ shots a month)"));
        static const QRegularExpression end(QStringLiteral(R"(rated life (reached )?about \d{4}-\d\d-\d\d)"));
        const auto paceMatch = pace.match(summary);
        QVERIFY2(paceMatch.hasMatch(), qPrintable(summary));
        QString want = paceMatch.captured(0);
        if (const auto endMatch = end.match(summary); endMatch.hasMatch()) want += QStringLiteral("; ") + endMatch.captured(0);
        QCOMPARE(lines[2], want);
        // All three fit the line's width in the window's font.
        const QLabel* line = form.findChild<QLabel*>(QStringLiteral("MeaningText"));
        for (const auto& text : lines) QVERIFY2(line->fontMetrics().horizontalAdvance(text) <= line->width(), qPrintable(text));
    }

    // A folder that cannot be written: nothing saved, the reason in the status bar in
    // the command line's words.
    void saveReportIntoAFolderThatIsNotThere() {
        Window w(scenario(QStringLiteral("good.json")));
        w.connectCamera();
        bool driven = false;
        const QString target = home_.path() + QStringLiteral("/gone/page.html");
        whenShown<QFileDialog>(
            [&](QFileDialog* dialog) {
                // The name of a folder that went away after the dialog listed it.
                QDir().mkpath(home_.path() + QStringLiteral("/gone"));
                dialog->setDirectory(home_.path() + QStringLiteral("/gone"));
                QDir(home_.path() + QStringLiteral("/gone")).removeRecursively();
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                name->setText(target);
                pressAccept(dialog);
            },
            driven);
        QTest::keyClick(&w.form, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(driven);
        QVERIFY2(w.status().startsWith(u(menu_text::kReportNotSavedPrefix) + QStringLiteral("the report ") + target +
                                       QStringLiteral(" cannot be created")),
                 qPrintable(w.status()));
        QVERIFY(!QFile::exists(target));
    }

    // Markup, controls, path separators and a 300-character serial from the camera: the copied
    // text is escaped as the command line escapes it, the page shows them as text, and
    // the proposed name is a safe one.
    void hostileOwnerAndSerial() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("hostile.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray serial = "../..\\\\CON/" + QByteArray(300, '9');
        // Written as JSON: the owner holds markup, a title-setting escape sequence, a
        // bell and a forged count line.
        file.write("{\"cameras\": [{\"properties\": {\"2\": \"Canon EOS 7D\", \"21\": \"" + serial +
                   "\", \"7\": \"2.0.3\", \"4\": \"<script>alert(\x27owner\x27)</script>"
                   "\\u001b]0;title\\u0007\\r\\nShutter Count: 999999\", "
                   "\"1048\": \"<img src=x onerror=alert(1)>\", \"1049\": \"\\\"\x27><b>&amp;\"}, "
                   "\"shutter_count\": 12345}]}");
        file.close();
        Window w(virtualBackend(virtualcam::loadScenarioFile(path.toStdString())));
        w.connectCamera();
        w.action(ui::MenuCommand::CopyReading)->trigger();
        QCOMPARE(xclipClipboard(), cliOutput({QStringLiteral("--virtual-camera=") + path}));

        const std::string name = w.sharing.proposedReportName(w.form.readings().shown());
        QVERIFY(name.size() <= app::kMaxReportNameBytes);
        QVERIFY(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
        QVERIFY2(name.starts_with("Canon EOS 7D _.._CON_999"), name.c_str());

        const QString page = dir.filePath(QStringLiteral("page.html"));
        QCOMPARE(w.sharing.saveReport(w.form.readings().shown(), page.toStdString()), std::string());
        const QByteArray html = slurp(page);
        for (const char* raw : {"<script", "<img", "<b>", "\x1b", "\x07"}) QVERIFY2(!html.contains(raw), raw);
        QVERIFY(html.contains("&lt;script&gt;alert(&#39;owner&#39;)&lt;/script&gt;"));
        // The serial whole, as the field shows it.
        const QString shownSerial = w.form.findChild<QLineEdit*>(QStringLiteral("Edit2"))->text();
        QVERIFY(shownSerial.size() > 300);
        QVERIFY(html.contains(shownSerial.toUtf8()));
    }
};

FRAMETICK_QT_TEST_MAIN(ContextMenuTest)
#include "ContextMenuTest.moc"
