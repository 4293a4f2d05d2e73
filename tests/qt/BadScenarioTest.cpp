// The window's start with a scenario file it cannot use: the error goes to standard
// error and into a message box (started from a desktop entry, nobody sees standard
// error), and the program ends with a usage error instead of aborting. (No raw
// string literals here: moc cannot read them.)
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "QtTestSupport.h"
#include "app/qt/Startup.h"

using namespace frametick;
using namespace frametick::qttest;
namespace fs = std::filesystem;

// Calls app::openBackend with scenario paths that fail in different ways, and with one that loads.
// A temporary directory, made before the first test and removed after the last, holds the written
// files, a directory and a FIFO. Each failing row must give no backend, status 2 and the same
// message on the error stream and in one modal box; the good file must give a backend, status 0
// and neither output.
class BadScenarioTest : public QObject {
    Q_OBJECT

private:
    fs::path dir_;

    // Writes in binary so that the bytes arrive unchanged, and returns the path so that a row can
    // create and name its file in one expression. The temporary stream closes at the end of its
    // statement, so the file is complete on return.
    std::string file(const char* name, const std::string& content) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

private slots:
    void initTestCase() {
        // The process id keeps test runs at the same time apart.
        dir_ = fs::temp_directory_path() / ("frametick-qt-bad-scenario-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "a-directory.json");
        // Opening a FIFO for reading normally blocks until a writer appears, so this row would
        // hang if the type were not looked at first.
        QCOMPARE(::mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
    }
    void cleanupTestCase() { fs::remove_all(dir_); }

    void isShownInADialogAndOnStandardError_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const auto row = [](const char* name, const std::string& path, const char* message) {
            QTest::newRow(name) << QString::fromStdString(path) << QString::fromUtf8(message);
        };
        // The largest double is about 1.8e308.
        row("number past a double", file("number.json", "{\"cameras\":[{\"shutter_count\":1e400}]}"),
            "at /cameras/0/shutter_count: number out of range");
        // The explicit length carries the string past the zero byte at offset 14, where it would
        // otherwise end.
        row("zero byte", file("zero.json", std::string("{\"cameras\":[]}\0 garbage {{{", 26)), "a zero byte at line 1");
        // Each property declares 1 MiB, so the fifth already exceeds the 4 MiB budget while the
        // file stays small.
        row("text budget", file("texts.json", [] {
                std::string properties;
                for (int i = 0; i < 3000; ++i)
                    properties += (i ? ",\"" : "\"") + std::to_string(i) + "\":{\"text\":\"\",\"size\":1048576}";
                return "{\"cameras\":[{\"properties\":{" + properties + "}}]}";
            }()),
            "at most 4 MiB of property texts");
        row("control characters", file("escape.json", "{\"cameras\":[{\"\\u001b[31mRED\":1}]}"),
            "unknown member \"\\u001b[31mRED\"");
        row("directory", (dir_ / "a-directory.json").string(), "is a directory");
        row("fifo without a writer", (dir_ / "fifo.json").string(), "is a FIFO");
        // This device never reaches an end, so reading it whole would not finish.
        row("device", "/dev/zero", "is a character device");
        row("missing", (dir_ / "missing.json").string(), "cannot be opened");
    }
    void isShownInADialogAndOnStandardError() {
        QFETCH(QString, path);
        QFETCH(QString, message);
        app::BackendChoice choice;
        choice.virtualCamera = true;
        choice.scenarioFile = path.toStdString();
        MessageBoxCatcher catcher;
        std::ostringstream err;
        // Neither expected status is -1, so a match shows that the call set it.
        int status = -1;
        const auto backend = app::openBackend(choice, err, status);
        QVERIFY(!backend);
        QCOMPARE(status, 2);
        const QString written = QString::fromStdString(err.str());
        QVERIFY2(written.startsWith(QStringLiteral("frametick: ") + path + QStringLiteral(": ")), qPrintable(written));
        QVERIFY2(written.contains(message), qPrintable(written));
        QCOMPARE(catcher.seen().size(), std::size_t(1));
        const SeenBox& box = catcher.seen().front();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY(box.modal);
        QVERIFY2(box.text.startsWith(path + QStringLiteral(": ")), qPrintable(box.text));
        QVERIFY2(box.text.contains(message), qPrintable(box.text));
        for (const QChar c : box.text) QVERIFY2(c.unicode() >= 0x20, qPrintable(box.text));
    }

    void aGoodScenarioOpensWithoutADialog() {
        app::BackendChoice choice;
        choice.virtualCamera = true;
        choice.scenarioFile = std::string(FRAMETICK_SCENARIOS) + "/good.json";
        MessageBoxCatcher catcher;
        std::ostringstream err;
        int status = -1;
        const auto backend = app::openBackend(choice, err, status);
        QVERIFY(backend);
        QCOMPARE(status, 0);
        QCOMPARE(QString::fromStdString(err.str()), QString());
        // Gives a box that opens late, from the event loop, time to be caught.
        QTest::qWait(20);
        QVERIFY(catcher.seen().empty());
    }
};

FRAMETICK_QT_TEST_MAIN(BadScenarioTest)
#include "BadScenarioTest.moc"
