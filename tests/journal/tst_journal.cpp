// The journal on SQLite and on a private PostgreSQL server: round trips, queries, other
// programs saving at once or killed mid-run, journals that cannot be written, where the journal
// is, and the writer thread the window saves through.
#include "journal.h"
#include "journal_service.h"
#include "local_postgres.h"
#include "outbox.h"
#include "postgres_uri.h"
#include "raw_connection.h"

#include <QCryptographicHash>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>

using namespace estrivo;
using namespace std::chrono_literals;
using Kind = JournalError::Kind;

namespace {

const QString kSqlite = "sqlite", kPostgres = "postgres";

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

const QByteArray &windowPng()
{
    static const QByteArray png = fileBytes(ESTRIVO_WINDOW_PNG);
    return png;
}

SheetRecord blankSheet(const QString &stallion = {}, const QString &notes = {},
                       const QString &savedAt = {})
{
    SheetRecord sheet;
    for (const Field field : kAllFields)
        sheet.text(field) = QString::fromUtf8(initialText(field));
    if (!stallion.isEmpty() || !notes.isEmpty())
        sheet.text(Field::Text1) = stallion + '\n' + notes;
    sheet.stallion = stallion;
    sheet.notes = notes;
    sheet.savedAt = QDateTime::fromString(savedAt, Qt::ISODateWithMs);
    sheet.programVersion = "0.1.0";
    return sheet;
}

// Everything a sheet holds, to compare in one go; the picture by its digest.
QString describe(const SheetRecord &sheet)
{
    QStringList parts(sheet.fields.begin(), sheet.fields.end());
    parts << sheet.stallion << sheet.notes << sheet.savedAt.toUTC().toString(Qt::ISODateWithMs)
          << sheet.workstation << sheet.operatorName << sheet.programVersion
          << QString::number(sheet.printed) << sheet.printer
          << QCryptographicHash::hash(sheet.picturePng, QCryptographicHash::Sha256).toHex()
          << (sheet.readingId ? QString::number(*sheet.readingId) : "no reading");
    return parts.join(" | ");
}

QString kindName(Kind kind)
{
    return QStringList{"None",        "CannotOpen", "SchemaTooNew", "ReadOnly",
                       "WriteFailed", "Busy",       "NotFound"}[int(kind)];
}

// The helper program's report: ids committed, the failure it stopped at ("KIND reason"), or
// "count N" of a reading run.
struct Reported
{
    QList<qint64> ids;
    QString outcome;
};

Reported reported(const QByteArray &output)
{
    Reported result;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words[0] == "saved")
            result.ids << words.value(1).toLongLong();
        else if (words[0] == "failed")
            result.outcome = kindName(Kind(words.value(1).toInt()))
                             + QString::fromUtf8(line.mid(line.indexOf(' ', 7)));
        else if (words[0] == "count")
            result.outcome = QString::fromUtf8(line);
    }
    return result;
}

} // namespace

Q_DECLARE_METATYPE(SheetFilter)

#define QVERIFY_OK(expression)                                                                    \
    do {                                                                                          \
        const JournalError journalError_ = (expression);                                          \
        QVERIFY2(journalError_.ok(), qPrintable(journalError_.reason));                           \
    } while (false)

class TestJournal : public QObject
{
    Q_OBJECT

    LocalPostgres m_postgres;
    QTemporaryDir m_scratch; // readable by 'nobody', who runs the helper in some tests
    QString m_helper;
    int m_journals = 0;
    QHash<QString, QString> m_seeded; // back end -> journal with the query sheets

    // A new, empty journal on the back end.
    QString freshLocation(const QString &backend)
    {
        const QString name = QString("journal_%1").arg(++m_journals);
        QString error;
        const QString location = backend == kSqlite ? m_scratch.filePath(name + "/journal.sqlite")
                                                    : m_postgres.createDatabase(name, &error);
        if (location.isEmpty())
            qWarning("creating a database failed: %s", qPrintable(error));
        return location;
    }
    static void backendRows()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << kSqlite;
        QTest::newRow("postgres") << kPostgres;
    }
    // Waits for a helper started with these arguments: its report, and its exit code.
    Reported finish(QProcess &helper, const QStringList &arguments, int *exitCode)
    {
        helper.start(m_helper, arguments);
        if (!QTest::qWaitFor([&] { return helper.state() == QProcess::NotRunning; }, 60000))
            helper.kill();
        *exitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
        if (*exitCode != 0)
            qInfo("helper: %s", helper.readAllStandardError().constData());
        return reported(helper.readAllStandardOutput());
    }
    static void verifyKept(Journal &journal, const QList<qint64> &ids)
    {
        for (const qint64 id : ids)
            QVERIFY2(journal.sheet(id), qPrintable(QString("sheet %1 lost").arg(id)));
    }

private slots:
    void initTestCase()
    {
        // A zone 14 hours east of UTC, so a day counted in UTC instead of local time shows.
        qputenv("TZ", "XYZ-14");
        tzset();
        QVERIFY(QFile::setPermissions(m_scratch.path(), QFileDevice::Permissions(0x7005)));
        m_helper = m_scratch.filePath("journal_helper");
        QVERIFY(QFile::copy(JOURNAL_HELPER, m_helper));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           m_scratch.filePath("config"));
        // The outboxes of this run, and of the helpers it starts, stay in the scratch folder.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_scratch.filePath("state")));
        QString error;
        QVERIFY2(m_postgres.start(&error), qPrintable(error));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QStringList>("texts"); // the twelve fields in Field order
        QTest::addColumn<QString>("stallion");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<QString>("printer");
        const QStringList initial{"---.-", "---.-", "50",   "500", "5", "30",
                                  "--.-",  "--.-",  "--.-", "--",  "",  ""};
        QStringList overflow = initial, named = initial, lines = initial;
        overflow[0] = "1E+308";
        overflow[6] = "Overflow";
        overflow[7] = overflow[8] = "";
        overflow[11] = "Thunder\rold Mac line end";
        named[11] = "  Ölfeuer du Bœuf ǅ 雷\nΣίσυφος’s half-brother";
        lines[11] = "\r\nThunder\r\nline one\r\n\r\n\tindented, trailing blank \r\n";
        for (const QString &backend : {kSqlite, kPostgres}) {
            const auto row = [&](const char *name, const QStringList &texts, const char *stallion,
                                 const char *notes, const char *printer) {
                QTest::addRow("%s: %s", qPrintable(backend), name)
                    << backend << texts << QString(stallion) << QString(notes) << QString(printer);
            };
            row("placeholders", initial, "", "", "");
            row("overflow", overflow, "Thunder", "old Mac line end", "Lab Laser");
            row("non-ASCII", named, "Ölfeuer du Bœuf ǅ 雷", "Σίσυφος’s half-brother", "Étiq ß");
            row("multi-line notes", lines, "Thunder",
                "line one\r\n\r\n\tindented, trailing blank \r\n", "/tmp/sheet.pdf");
        }
    }
    void roundTrip()
    {
        QFETCH(QString, backend);
        QFETCH(QStringList, texts);
        QFETCH(QString, printer);
        const QString location = freshLocation(backend);
        Journal journal(location);
        ReadingRecord reading{0,
                              QDateTime(QDate(2026, 12, 6), QTime(23, 40, 12, 345), Qt::UTC),
                              "/dev/ttyUSB0",
                              QByteArray("\r\n 123.4 \r\n\xff\x00\x7f", 14),
                              "123.4",
                              {}};
        QVERIFY_OK(journal.saveReading(reading));

        SheetRecord sheet;
        std::copy(texts.begin(), texts.end(), sheet.fields.begin());
        sheet.savedAt = QDateTime(QDate(2026, 12, 6), QTime(23, 41, 2, 7), Qt::UTC);
        sheet.workstation = "lab-pc-2";
        sheet.operatorName = "mara";
        sheet.printed = !printer.isEmpty();
        sheet.printer = printer;
        sheet.picturePng = windowPng();
        sheet.readingId = reading.id;
        QVERIFY_OK(journal.saveSheet(sheet));
        // The journal splits the box as the window shows it.
        QTEST(sheet.stallion, "stallion");
        QTEST(sheet.notes, "notes");

        Journal again(location); // as another program would read it
        const std::optional<SheetRecord> back = again.sheet(sheet.id);
        QVERIFY2(back, qPrintable(again.lastError().reason));
        QCOMPARE(describe(*back), describe(sheet));
        const std::optional<ReadingRecord> readBack = again.reading(reading.id);
        QVERIFY(readBack);
        QCOMPARE(QStringList({readBack->takenAt.toUTC().toString(Qt::ISODateWithMs),
                              readBack->port, readBack->reply.toHex(' '), readBack->value}),
                 QStringList({"2026-12-06T23:40:12.345Z", "/dev/ttyUSB0",
                              "0d 0a 20 31 32 33 2e 34 20 0d 0a ff 00 7f", "123.4"}));
        // Lists leave the picture out unless asked.
        QCOMPARE(again.sheets().value(0).picturePng, QByteArray());
        QCOMPARE(again.sheet(sheet.id).value_or(SheetRecord{}).picturePng, windowPng());
        QVERIFY(!again.sheet(sheet.id + 1));
        QCOMPARE(kindName(again.lastError().kind), "NotFound");
        // A sheet may only name a reading the journal holds; nothing of it is kept otherwise.
        sheet.readingId = reading.id + 1;
        QCOMPARE(kindName(journal.saveSheet(sheet).kind), "WriteFailed");
        QCOMPARE(again.sheetCount(), 1);
    }

    void queries_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<SheetFilter>("filter");
        QTest::addColumn<QString>("expected"); // tags, newest first
        const QDate none, dec5(2026, 12, 5), dec6(2026, 12, 6);
        for (const QString &backend : {kSqlite, kPostgres}) {
            const auto row = [&](const char *name, SheetFilter filter, const char *expected) {
                QTest::addRow("%s: %s", qPrintable(backend), name)
                    << backend << filter << QString(expected);
            };
            row("everything", SheetFilter(), "a7 a5 a4 a3 a2 a1 a6");
            row("one stallion, any spelling", {"THUNDER", none, none, ""}, "a7 a4 a2 a1");
            row("one stallion, no accent", {"Olfeuer", none, none, ""}, "a3");
            row("one stallion, decomposed", {"O\u0308lfeuer", none, none, ""}, "a3");
            row("one day, both ends", {{}, dec6, dec6, {}}, "a4 a3 a2");
            row("since a day", {{}, dec6, none, {}}, "a7 a5 a4 a3 a2");
            row("until a day", {{}, none, dec5, {}}, "a1 a6");
            row("search ASCII, any case", {{}, none, none, "tHUNDER"}, "a7 a4 a2 a1");
            row("search umlaut, upper case", {{}, none, none, "ÖLF"}, "a3");
            row("search Greek final sigma", {{}, none, none, "ΣΊΣΥΦΟΣ"}, "a5");
            row("search notes, second line", {{}, none, none, "SECOND line"}, "a5");
            row("search without accents", {{}, none, none, "olfeu"}, "a3");
            row("search Greek without accents", {{}, none, none, "σισυφ"}, "a5");
            row("search a percent sign", {{}, none, none, "%"}, "a2");
            row("search an underscore", {{}, none, none, "_"}, "a4");
            row("search a backslash", {{}, none, none, "\\"}, "a6");
            row("all filters at once", {"Thunder", dec6, none, "SURE"}, "a2");
        }
    }
    void queries()
    {
        QFETCH(QString, backend);
        QFETCH(SheetFilter, filter);
        QFETCH(QString, expected);
        if (!m_seeded.contains(backend)) {
            m_seeded[backend] = freshLocation(backend);
            Journal seeding(m_seeded[backend]);
            for (SheetRecord sheet :
                 // Days are the local zone's: each edge is a local midnight.
                 {blankSheet("Thunder", "a1 first", "2026-12-05T23:59:59.999+14:00"),
                  blankSheet("Thunder", "a2 100% sure", "2026-12-06T00:00:00.000+14:00"),
                  blankSheet("Ölfeuer", "a3 Zweite Probe", "2026-12-06T12:00:00.000+14:00"),
                  blankSheet("thunder", "a4 snake_case", "2026-12-06T23:59:59.999+14:00"),
                  blankSheet("Σίσυφος", "a5 ΚΑΛΟ\nsecond line", "2026-12-07T00:00:00.000+14:00"),
                  blankSheet("", "a6 no name C:\\lab", "2026-11-30T10:00:00.000+14:00"),
                  blankSheet("Thunder", "a7 late", "2027-01-01T00:00:00.000+14:00")})
                QVERIFY_OK(seeding.saveSheet(sheet));
        }
        Journal journal(m_seeded[backend]);
        QStringList tags;
        for (const SheetRecord &sheet : journal.sheets(filter))
            tags << sheet.notes.section(' ', 0, 0);
        QCOMPARE(tags.join(' '), expected);
        QCOMPARE(journal.sheetCount(filter), tags.size());
        // Pages of two, each after the last row of the one before, make up the same list; so
        // does a pass over every sheet, and the trend's narrow rows keep time and stallion.
        QStringList paged;
        SheetPage page{{}, 2, {}};
        for (QList<SheetRecord> rows; !(rows = journal.sheets(filter, page)).isEmpty();) {
            QVERIFY(rows.size() <= 2);
            for (const SheetRecord &sheet : rows)
                paged << sheet.notes.section(' ', 0, 0);
            page.after = SheetPosition{rows.last().savedAt, rows.last().id, {}};
        }
        QCOMPARE(paged, tags);
        QStringList visited;
        QVERIFY_OK(journal.forEachSheet(filter, SheetDetail::Row, [&](const SheetRecord &sheet) {
            visited << sheet.notes.section(' ', 0, 0);
            return true;
        }));
        QCOMPARE(visited, tags);
        const QList<SheetRecord> full = journal.sheets(filter);
        const QList<SheetRecord> trend = journal.sheets(filter, {}, SheetDetail::Trend);
        QCOMPARE(trend.size(), full.size());
        for (qsizetype i = 0; i < trend.size(); ++i) {
            QCOMPARE(trend[i].savedAt, full[i].savedAt);
            QCOMPARE(trend[i].stallion, full[i].stallion);
            QCOMPARE(trend[i].text(Field::NumDoses), full[i].text(Field::NumDoses));
            QCOMPARE(trend[i].notes, QString()); // not read for a trend
        }

        QStringList counts;
        for (const StallionCount &each : journal.stallions())
            counts << each.stallion + ':' + QString::number(each.collections);
        // One entry a stallion, under the spelling used most.
        QCOMPARE(counts.join(' '), ":1 Ölfeuer:1 Thunder:4 Σίσυφος:1");
    }

    void schemaFromANewerProgram_data() { backendRows(); }
    void schemaFromANewerProgram()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        const int newer = Journal::currentSchemaVersion() + 1;
        {
            Journal journal(location);
            SheetRecord sheet = blankSheet();
            QVERIFY_OK(journal.saveSheet(sheet));
            journal.close();
            RawConnection raw(location);
            QSqlQuery query(raw.db());
            QVERIFY(query.exec(QString("UPDATE journal_meta SET value = '%1'"
                                       " WHERE key = 'schema_version'")
                                   .arg(newer)));
        }
        const QByteArray bytes = backend == kSqlite ? fileBytes(location) : QByteArray();
        for (int open = 0; open < 2; ++open) { // and never downgraded by the first
            Journal journal(location);
            const JournalError opened = journal.open();
            QCOMPARE(kindName(opened.kind), "SchemaTooNew");
            QVERIFY2(opened.reason.contains("newer version"), qPrintable(opened.reason));
            QVERIFY(journal.isReadOnly());
            QCOMPARE(journal.schemaVersion(), newer);
            QCOMPARE(journal.sheets().size(), 1); // still there to read
            SheetRecord sheet = blankSheet();
            ReadingRecord reading;
            QCOMPARE(kindName(journal.saveSheet(sheet).kind), "SchemaTooNew");
            QCOMPARE(kindName(journal.saveReading(reading).kind), "SchemaTooNew");
        }
        if (backend == kSqlite)
            QVERIFY(fileBytes(location) == bytes);
    }

    void writerKilledMidRun_data() { backendRows(); }
    void writerKilledMidRun()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        QProcess helper;
        helper.start(m_helper, {location, "1000", "killed"});
        QTRY_VERIFY_WITH_TIMEOUT(helper.peek(1 << 20).count('\n') >= 100, 30000);
        QCOMPARE(::kill(pid_t(helper.processId()), SIGKILL), 0);
        QByteArray output = helper.readAllStandardOutput();
        QTRY_COMPARE_WITH_TIMEOUT(helper.state(), QProcess::NotRunning, 30000);
        output += helper.readAllStandardOutput();
        output.truncate(output.lastIndexOf('\n') + 1); // a line cut short was not reported
        const QList<qint64> ids = reported(output).ids;
        QVERIFY2(ids.size() < 1000, "killed too late");

        Journal journal(location);
        verifyKept(journal, ids);
        QVERIFY(journal.sheetCount() - ids.size() <= 1); // one more committed, unreported
        if (backend == kSqlite) {
            RawConnection raw(location);
            QSqlQuery check(raw.db());
            QVERIFY(check.exec("PRAGMA integrity_check") && check.next());
            QCOMPARE(check.value(0).toString(), "ok");
        }
    }

    void twoWritersAtOnce_data() { backendRows(); }
    void twoWritersAtOnce()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend); // made by whichever comes first
        QProcess first, second;
        second.start(m_helper, {location, "500", "second"});
        int firstExit = -1, secondExit = -1;
        const QList<qint64> ids = finish(first, {location, "500", "first"}, &firstExit).ids
                                  + finish(second, {}, &secondExit).ids;
        QCOMPARE(QList<int>({firstExit, secondExit}), QList<int>({0, 0}));
        Journal journal(location);
        QCOMPARE(journal.sheetCount(), 1000);
        verifyKept(journal, ids);
    }

    void notAJournal_data()
    {
        QTest::addColumn<QByteArray>("content"); // "contacts" makes another program's database
        QTest::addColumn<QString>("expected");
        QTest::newRow("text file") << QByteArray("Thunder 2026-12-06 123.4\n") << "CannotOpen";
        QTest::newRow("picture") << windowPng() << "CannotOpen";
        QTest::newRow("five bytes") << QByteArray("SQLit") << "CannotOpen";
        QTest::newRow("another program's database") << QByteArray("contacts") << "CannotOpen";
        QTest::newRow("empty file, made a journal") << QByteArray() << "None";
    }
    void notAJournal()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString path = m_scratch.filePath(QString("other-%1.dat").arg(++m_journals));
        if (content == "contacts") {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "contacts");
                db.setDatabaseName(path);
                QVERIFY(db.open() && QSqlQuery(db).exec("CREATE TABLE contacts (name TEXT)"));
            }
            QSqlDatabase::removeDatabase("contacts");
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
        }
        const QByteArray before = fileBytes(path);
        Journal journal(path);
        QCOMPARE(kindName(journal.open().kind), expected);
        SheetRecord sheet = blankSheet();
        const JournalError saved = journal.saveSheet(sheet);
        QVERIFY2(kindName(saved.kind) == expected, qPrintable(saved.reason));
        if (expected == "None")
            return;
        QVERIFY2(saved.reason.contains("left as it is"), qPrintable(saved.reason));
        journal.close();
        QVERIFY(fileBytes(path) == before);
        QVERIFY(!QFile::exists(path + "-wal"));
    }

    void refusesWrites_data()
    {
        QTest::addColumn<bool>("folderReadOnly"); // else the file
        QTest::addColumn<QString>("meanwhile");   // what reading it says while it refuses
        QTest::newRow("read-only file") << false << "count 2";
        QTest::newRow("read-only folder") << true << "ReadOnly The journal's folder is read-only.";
    }
    void refusesWrites()
    {
        // Root writes anywhere: the helper runs as 'nobody' then, which the file or the folder
        // refuses as it would refuse an operator.
        QFETCH(bool, folderReadOnly);
        QFETCH(QString, meanwhile);
        const QString location = freshLocation(kSqlite), folder = QFileInfo(location).path();
        {
            Journal journal(location);
            for (SheetRecord sheet : {blankSheet(), blankSheet()})
                QVERIFY_OK(journal.saveSheet(sheet));
        }
        const QString refusing = folderReadOnly ? folder : location;
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        QVERIFY(LocalPostgres::handOver(folderReadOnly ? location : folder));
        QVERIFY(QFile::setPermissions(refusing,
                                      QFileDevice::Permissions(folderReadOnly ? 0x5555 : 0x4444)));
        const QByteArray before = fileBytes(location);
        const auto helper = [this](const QStringList &arguments, int *exitCode) {
            QProcess process;
            LocalPostgres::dropPrivileges(process);
            return finish(process, arguments, exitCode);
        };
        int exitCode = -1;
        const QString refused = helper({location, "1", "refused"}, &exitCode).outcome;
        QCOMPARE(exitCode, 3);
        QCOMPARE(refused, folderReadOnly ? "ReadOnly The journal's folder is read-only."
                                         : "ReadOnly The journal file is read-only.");
        QCOMPARE(helper({location, "0", "reader"}, &exitCode).outcome, meanwhile);
        QVERIFY(fileBytes(location) == before);

        // Once writable again, the next save goes through, after the two kept.
        QVERIFY(LocalPostgres::handOver(refusing));
        QVERIFY(QFile::setPermissions(refusing,
                                      QFileDevice::Permissions(folderReadOnly ? 0x7755 : 0x6600)));
        QCOMPARE(helper({location, "1", "allowed"}, &exitCode).ids.size(), 1);
        QCOMPARE(Journal(location).sheetCount(), 3);
    }

    void fullDisk()
    {
        const QString location = freshLocation(kSqlite);
        QList<qint64> ids;
        {
            Journal journal(location);
            for (SheetRecord sheet : {blankSheet(), blankSheet(), blankSheet()}) {
                sheet.picturePng = windowPng();
                QVERIFY_OK(journal.saveSheet(sheet));
                ids << sheet.id;
            }
        }
        // Room for a few more sheets in the write-ahead log, then the file size limit.
        const rlim_t limit = rlim_t(QFileInfo(location).size()) + 256 * 1024;
        QProcess helper;
        helper.setChildProcessModifier([limit] {
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
            signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of killing
        });
        int exitCode = -1;
        const Reported full
            = finish(helper, {location, "1000", "full", ESTRIVO_WINDOW_PNG}, &exitCode);
        QCOMPARE(exitCode, 3);
        QVERIFY2(full.outcome.startsWith("WriteFailed The journal could not be written:"),
                 qPrintable(full.outcome));
        QVERIFY(!full.ids.isEmpty()); // it failed mid-run, not at the start
        ids += full.ids;

        Journal journal(location);
        verifyKept(journal, ids);
        RawConnection raw(location);
        QSqlQuery check(raw.db());
        QVERIFY(check.exec("PRAGMA integrity_check") && check.next());
        QCOMPARE(check.value(0).toString(), "ok");
        QCOMPARE(journal.sheetCount(), ids.size());
        SheetRecord next = blankSheet();
        next.picturePng = windowPng();
        QVERIFY_OK(journal.saveSheet(next));
    }

    void serverStoppedAndStartedAgain()
    {
        const QString location = freshLocation(kPostgres);
        Journal journal(location);
        JournalService writer(location);
        QSignalSpy saved(&writer, &JournalService::sheetSaved);
        QSignalSpy failed(&writer, &JournalService::saveFailed);
        const auto saveBoth = [&](QSignalSpy &outcome) {
            SheetRecord sheet = blankSheet();
            const JournalError error = journal.saveSheet(sheet);
            writer.saveSheet(blankSheet());
            return outcome.wait(10000) ? error : JournalError{Kind::WriteFailed, "no signal"};
        };
        QVERIFY_OK(saveBoth(saved));
        QString problem;
        QVERIFY2(m_postgres.stop(&problem), qPrintable(problem));
        const JournalError down = saveBoth(failed);
        QCOMPARE(kindName(down.kind), "CannotOpen");
        QVERIFY2(down.reason.contains("server could not be reached"), qPrintable(down.reason));
        QCOMPARE(kindName(failed.at(0).at(0).value<JournalError>().kind), "CannotOpen");
        QVERIFY2(m_postgres.start(&problem), qPrintable(problem));
        QVERIFY_OK(saveBoth(saved));
        // Restarted between two saves: the next save finds the old connection gone and goes
        // through on a new one.
        QVERIFY2(m_postgres.stop(&problem) && m_postgres.start(&problem), qPrintable(problem));
        QVERIFY_OK(saveBoth(saved));
        QCOMPARE(failed.count(), 1);
        // The service's sheet that the stopped server did not take was kept on this computer
        // and went in once the server was back: none lost, none twice.
        QTRY_COMPARE_WITH_TIMEOUT(journal.sheetCount(), 7, 15000);
        QCOMPARE(Outbox(location).pending(), QStringList());
    }

    void postgresLocations_data()
    {
        QTest::addColumn<QString>("uri"); // {db}: a database; {socket}: the socket folder
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *name, const char *uri, const char *expected) {
            QTest::newRow(name) << QString(uri) << QString(expected);
        };
        row("socket folder as host parameter", "postgresql://estrivo@/{db}?host={socket}", "None");
        row("socket folder in the host part", "postgresql://estrivo@{socket}/{db}", "None");
        row("short scheme, port and ssl mode",
            "postgres://estrivo@/{db}?host={socket}&port=5432&sslmode=prefer", "None");
        row("password", "postgresql://estrivo:s3cret-pw@/{db}?host={socket}", "None");
        row("no server, password",
            "postgresql://estrivo:s3cret-pw@/{db}?host=/nonexistent-estrivo", "CannotOpen");
        row("no such database", "postgresql://estrivo@/nosuchdb?host={socket}", "CannotOpen");
        row("unknown keyword", "postgresql://estrivo@/{db}?host={socket}&frob=1", "CannotOpen");
        row("unclosed IPv6 address", "postgresql://estrivo:s3cret-pw@[::1/{db}", "CannotOpen");
        row("port not a number", "postgresql://estrivo@localhost:54x/{db}", "CannotOpen");
        // Passwords read as libpq reads them: "?" and "#" may stand in one as they are, and
        // "/" only encoded; none of it reaches a message or the host name.
        row("password with ? and #", "postgresql://estrivo:s3cret?x#y@/{db}?host={socket}",
            "None");
        row("password encoded", "postgresql://estrivo:s3cret%3F%23%2F%40@/{db}?host={socket}",
            "None");
        row("password with a raw /", "postgresql://estrivo:s3cret/x@/{db}?host={socket}",
            "CannotOpen");
        row("password parameter with #",
            "postgresql:///{db}?host={socket}&user=estrivo&password=s3cret%23x", "None");
    }
    void postgresLocations()
    {
        QFETCH(QString, uri);
        QFETCH(QString, expected);
        QString error;
        static const bool created = !m_postgres.createDatabase("locations", &error).isEmpty();
        QVERIFY2(created, qPrintable(error));
        uri.replace("{db}", "locations");
        uri.replace("{socket}", QUrl::toPercentEncoding(m_postgres.socketFolder()));
        Journal journal(uri);
        SheetRecord sheet = blankSheet();
        const JournalError saved = journal.saveSheet(sheet);
        QVERIFY2(kindName(saved.kind) == expected, qPrintable(saved.reason));
        QVERIFY2(!saved.reason.contains("s3cret"), qPrintable(saved.reason));
        QVERIFY(!estrivo::displayLocation(uri).contains("s3cret"));
        // What is handed to the driver: the password is never taken for a host or a database.
        const std::optional<PostgresConnection> parsed = parsePostgresUri(uri, nullptr);
        if (parsed) {
            QVERIFY2(!parsed->host.contains("s3cret") && !parsed->database.contains("s3cret"),
                     qPrintable(parsed->host + ' ' + parsed->database));
            QVERIFY(parsed->password.isEmpty() || parsed->password.startsWith("s3cret"));
        }
    }

    void displayLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char *name, const char *location, const char *shown) {
            QTest::newRow(name) << QString(location) << QString(shown);
        };
        row("file", "/home/mara/journal.sqlite", "/home/mara/journal.sqlite");
        row("password in the user part", "postgresql://mara:pw@lab:5433/estrivo?sslmode=require",
            "postgresql://mara:***@lab:5433/estrivo?sslmode=require");
        row("encoded @ in the password", "postgres://mara:p%40ss@lab/estrivo",
            "postgres://mara:***@lab/estrivo");
        row("password parameter", "postgresql://lab/estrivo?password=pw&sslmode=require",
            "postgresql://lab/estrivo?password=***&sslmode=require");
        row("@ in a parameter only", "postgresql://lab/estrivo?user=a@b",
            "postgresql://lab/estrivo?user=a@b");
        row("? and # in the password", "postgresql://mara:p?w#d@lab/estrivo?sslmode=require",
            "postgresql://mara:***@lab/estrivo?sslmode=require");
        row("encoded ? # / in the password", "postgresql://mara:p%3Fw%23d%2F@lab:5433/estrivo",
            "postgresql://mara:***@lab:5433/estrivo");
        row("raw / in the password", "postgresql://mara:p/w@lab/estrivo",
            "postgresql://mara:***@lab/estrivo");
        row("encoded password parameter", "postgresql://lab/estrivo?Password=p%26w&x=1",
            "postgresql://lab/estrivo?Password=***&x=1");
    }
    void displayLocation()
    {
        QFETCH(QString, location);
        QTEST(estrivo::displayLocation(location), "shown");
    }

    void location_data()
    {
        QTest::addColumn<QStringList>("given"); // option, environment, setting
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("expected"); // {data}: XDG_DATA_HOME; {cwd}: current folder
        QTest::addColumn<int>("source");
        const auto row = [](const char *name, const QStringList &given, bool demo,
                            const char *expected, JournalLocation::Source source) {
            QTest::newRow(name) << given << demo << QString(expected) << int(source);
        };
        using Source = JournalLocation::Source;
        const QString a = "/srv/a.sqlite", b = "/srv/b.sqlite", c = "/srv/c.sqlite";
        row("option first", {a, b, c}, false, "/srv/a.sqlite", Source::Option);
        row("environment before setting", {"", b, c}, false, "/srv/b.sqlite", Source::Environment);
        row("setting", {"", "", c}, true, "/srv/c.sqlite", Source::Settings);
        row("default", {"", "", ""}, false, "{data}/estrivo/journal.sqlite", Source::Default);
        row("demo default", {"", "", ""}, true, "{data}/estrivo/demo-journal.sqlite",
            Source::Default);
        row("URI in the setting", {"", "", "postgresql://lab/estrivo"}, false,
            "postgresql://lab/estrivo", Source::Settings);
        row("relative option", {"lab/journal.sqlite", "", ""}, false, "{cwd}/lab/journal.sqlite",
            Source::Option);
    }
    void location()
    {
        QFETCH(QStringList, given);
        QFETCH(bool, demo);
        QFETCH(QString, expected);
        const QString data = m_scratch.filePath("data");
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        qputenv("ESTRIVO_JOURNAL", given[1].toLocal8Bit());
        QSettings("Estrivo", "Estrivo").setValue("journal/location", given[2]);
        // The records program calls itself otherwise; the setting is shared all the same.
        QCoreApplication::setOrganizationName("Elsewhere");
        QCoreApplication::setApplicationName("estrivo-records");
        const JournalLocation found = resolveJournalLocation(given[0], demo);
        qunsetenv("ESTRIVO_JOURNAL");
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(found.location,
                 expected.replace("{data}", data).replace("{cwd}", QDir::currentPath()));
        QTEST(int(found.source), "source");
        QCOMPARE(found.isPostgres(), expected.startsWith("postgresql:"));
    }

    void newFilesKeptPrivate_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 277") << 0277;
    }
    void newFilesKeptPrivate()
    {
        QFETCH(int, mask);
        const QString top = m_scratch.filePath(QString("private-%1").arg(++m_journals));
        const QString location = top + "/lab/journal.sqlite";
        const mode_t previous = umask(mode_t(mask));
        Journal journal(location);
        const JournalError opened = journal.open();
        umask(previous);
        QVERIFY_OK(opened);
        SheetRecord sheet = blankSheet();
        QVERIFY_OK(journal.saveSheet(sheet));
        QStringList modes;
        for (const QString &path : {top, top + "/lab", location, location + "-wal"}) {
            struct stat status
            {
            };
            modes << (stat(QFile::encodeName(path).constData(), &status) == 0
                          ? QString::number(status.st_mode & 07777, 8)
                          : "missing");
        }
        QCOMPARE(modes.join(' '), "700 700 600 600");
    }

    // Paths that are not a plain file: a link to a file not there yet is followed and what
    // it points at is made private too, whatever the umask; a FIFO or a folder is refused at
    // once, never waited on.
    void oddJournalPaths()
    {
        const QString folder = m_scratch.filePath(QString("odd-%1").arg(++m_journals));
        QVERIFY(QDir().mkpath(folder + "/real"));
        const QString target = folder + "/real/journal.sqlite";
        const QString link = folder + "/journal.sqlite";
        QVERIFY(QFile::link(target, link));
        const mode_t previous = umask(0);
        Journal linked(link);
        const JournalError opened = linked.open();
        umask(previous);
        QVERIFY_OK(opened);
        SheetRecord sheet = blankSheet();
        QVERIFY_OK(linked.saveSheet(sheet));
        QStringList modes;
        for (const QString &path : {target, target + "-wal"}) {
            struct stat status
            {
            };
            modes << (lstat(QFile::encodeName(path).constData(), &status) == 0
                          ? QString::number(status.st_mode & 07777, 8)
                          : "missing");
        }
        QCOMPARE(modes.join(' '), "600 600");
        QVERIFY(QFileInfo(link).isSymLink());

        const QString fifo = folder + "/fifo.sqlite";
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QElapsedTimer took;
        took.start();
        Journal piped(fifo);
        const JournalError refused = piped.saveSheet(sheet);
        QCOMPARE(kindName(refused.kind), "CannotOpen");
        QVERIFY2(refused.reason.contains("not a regular file"), qPrintable(refused.reason));
        QVERIFY(took.elapsed() < 5000);
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
    }

    // A mistyped address or a share that is not mounted never becomes a journal of its own
    // here: a scheme that is not postgresql:// is refused as typed, folders are made only where
    // asked for (the default location), and a journal that must exist is not made at all.
    void nothingMadeWhereNotMeant_data()
    {
        QTest::addColumn<QString>("location"); // relative to a fresh folder, the current one
        QTest::addColumn<int>("creation");
        QTest::addColumn<QString>("expected"); // kind, then what the reason says
        const int nothing = int(JournalCreation::Nothing);
        const int fileOnly = int(JournalCreation::FileOnly);
        const int folders = int(JournalCreation::FileAndFolders);
        QTest::newRow("scheme typo")
            << "postgresq://lab/estrivo" << folders << "CannotOpen neither a file path";
        QTest::newRow("one slash")
            << "postgresql:/lab/estrivo" << folders << "CannotOpen neither a file path";
        QTest::newRow("another scheme")
            << "file:///tmp/journal.sqlite" << folders << "CannotOpen neither a file path";
        QTest::newRow("share not mounted")
            << "share/estrivo/journal.sqlite" << fileOnly << "CannotOpen does not exist";
        QTest::newRow("must exist") << "journal.sqlite" << nothing << "CannotOpen No journal at";
        QTest::newRow("default location") << "data/estrivo/journal.sqlite" << folders << "None ";
    }
    void nothingMadeWhereNotMeant()
    {
        QFETCH(QString, location);
        QFETCH(int, creation);
        QFETCH(QString, expected);
        QTemporaryDir here;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(here.path()));
        const JournalLocation where = resolveJournalLocation(location, false);
        JournalService service(where.location, JournalCreation(creation));
        QSignalSpy failed(&service, &JournalService::saveFailed);
        QSignalSpy saved(&service, &JournalService::sheetSaved);
        service.saveSheet(blankSheet());
        QTRY_COMPARE(failed.size() + saved.size(), 1);
        const QStringList made
            = QDir(here.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QDir::setCurrent(previous);
        const JournalError error
            = failed.isEmpty() ? JournalError{} : failed.at(0).at(0).value<JournalError>();
        const QString got = kindName(error.kind) + ' ' + error.reason;
        QVERIFY2(got.startsWith(expected.section(' ', 0, 0))
                     && got.contains(expected.section(' ', 1)),
                 qPrintable(got));
        QCOMPARE(made, expected.startsWith("None") ? QStringList{"data"} : QStringList{});
    }

    // A sheet is on this computer's disk when the save returns, whatever the journal does:
    // a program killed while the journal holds every save back loses none of them, the next
    // start delivers them, and a delivery made twice keeps each sheet once.
    void keptSheetsSurviveAKill_data() { backendRows(); }
    void keptSheetsSurviveAKill()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        QVERIFY_OK(Journal(location).open());
        {
            RawConnection raw(location); // another program in the middle of a long save
            QSqlQuery lock(raw.db());
            QVERIFY(lock.exec(backend == kSqlite ? "BEGIN IMMEDIATE" : "BEGIN"));
            if (backend == kPostgres)
                QVERIFY(lock.exec("LOCK TABLE sheets IN EXCLUSIVE MODE"));
            QProcess helper;
            helper.start(m_helper, {location, "40", "kept", ESTRIVO_WINDOW_PNG});
            QTRY_VERIFY_WITH_TIMEOUT(helper.peek(1 << 20).count('\n') >= 12, 30000);
            QCOMPARE(::kill(pid_t(helper.processId()), SIGKILL), 0);
            QTRY_COMPARE_WITH_TIMEOUT(helper.state(), QProcess::NotRunning, 30000);
            QByteArray output = helper.readAllStandardOutput();
            const qsizetype kept = output.left(output.lastIndexOf('\n') + 1).count("kept ");
            QVERIFY(kept >= 12 && kept <= 40);
            QVERIFY(!output.contains("delivered"));
            QVERIFY(lock.exec("COMMIT"));
            QCOMPARE(Journal(location).sheetCount(), 0); // nothing got past the lock
            // Every kept sheet is there to deliver, one more at most (kept, not yet said).
            const qsizetype waiting = Outbox(location).pending().size();
            QVERIFY2(waiting >= kept && waiting <= kept + 1, qPrintable(QString::number(waiting)));
        }
        const QString folder = Outbox::folderFor(location);
        const QString copy = folder + ".copy";
        QVERIFY(QDir().mkpath(copy));
        const QStringList entries = Outbox(location).pending();
        for (const QString &entry : entries)
            QVERIFY(QFile::copy(folder + '/' + entry, copy + '/' + entry));
        for (int start = 0; start < 2; ++start) {
            JournalService next(location); // the next start, and then one finding them again
            next.deliverKept();
            QTRY_COMPARE_WITH_TIMEOUT(Outbox(location).pending(), QStringList(), 30000);
            Journal journal(location);
            QCOMPARE(journal.sheetCount(), entries.size());
            QSet<QString> notes;
            for (const SheetRecord &sheet : journal.sheets())
                notes << sheet.notes;
            QCOMPARE(notes.size(), entries.size()); // each once
            QCOMPARE(journal.sheet(journal.sheets().value(0).id)->picturePng, windowPng());
            for (const QString &entry : entries) // as if a delivery's answer had been lost
                QVERIFY(QFile::copy(copy + '/' + entry, folder + '/' + entry));
        }
    }

    // A paste gone wrong into the name box: the journal keeps 4,000 characters of it (never
    // half a character), and a list reads only a line of the notes.
    void hugeNameBox_data() { backendRows(); }
    void hugeNameBox()
    {
        QFETCH(QString, backend);
        Journal journal(freshLocation(backend));
        SheetRecord sheet = blankSheet();
        sheet.stallion.clear();
        sheet.notes.clear();
        QString box = "Zeus\n" + QString(3994, 'n') + QString::fromUtf8("\xF0\x9F\x90\x8E");
        box += QString(1 << 20, 'x'); // a megabyte more
        sheet.text(Field::Text1) = box;
        QVERIFY_OK(journal.saveSheet(sheet));
        const SheetRecord kept = journal.sheet(sheet.id).value_or(SheetRecord{});
        QCOMPARE(kept.text(Field::Text1).size(), 3999); // the horse would be cut in half: dropped
        QCOMPARE(kept.stallion, "Zeus");
        QCOMPARE(kept.notes, QString(3994, 'n'));
        const SheetRecord listed = journal.sheets({}, {}, SheetDetail::List).value(0);
        QCOMPARE(listed.notes.size(), kListPreview);
        QCOMPARE(listed.text(Field::Text1).size(), kListPreview);
        QCOMPARE(journal.sheets({}, {}, SheetDetail::Row).value(0).notes.size(), 3994);
    }

    // A journal of the first schema is brought up to date where it is: sheets get their
    // folded keys (one stallion whatever the spelling, search without accents) and the ids
    // that keep a second delivery out.
    void olderJournalIsBroughtUpToDate_data() { backendRows(); }
    void olderJournalIsBroughtUpToDate()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        {
            Journal journal(location);
            for (const char *name :
                 {"André", "André\nagain", "ANDRE\nfrom the old days", "Zeus"}) {
                SheetRecord sheet = blankSheet();
                sheet.text(Field::Text1) = QString::fromUtf8(name);
                QVERIFY_OK(journal.saveSheet(sheet));
            }
        }
        { // back to the first schema, as an older program left it
            RawConnection raw(location);
            QSqlQuery query(raw.db());
            const QStringList frozen{"DROP TABLE straw_moves",     "DROP TABLE placements",
                                     "DROP TABLE tank_checks",     "DROP TABLE tanks",
                                     "DROP TABLE release_changes", "DROP TABLE thaw_tests",
                                     "DROP TABLE freeze_sources"};
            const QStringList register_
                = backend == kSqlite
                      ? QStringList{"DROP TRIGGER sheets_kept", "DROP TABLE movements",
                                    "DROP TABLE freeze_batches"}
                      : QStringList{"DROP TRIGGER sheets_kept ON sheets",
                                    "DROP TABLE movements",
                                    "DROP TABLE freeze_batches",
                                    "DROP FUNCTION estrivo_sheet_kept",
                                    "DROP FUNCTION estrivo_movement_kept",
                                    "DROP FUNCTION estrivo_record_kept"};
            for (const QString &statement :
                 frozen + register_
                     + QStringList{"DROP TABLE stallion_names", "DROP TABLE stallions",
                                   "DROP TABLE station_profile"})
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
            for (const char *statement :
                 {"DROP INDEX sheets_stallion_key", "DROP INDEX sheets_uid",
                  "DROP INDEX readings_uid", "ALTER TABLE sheets DROP COLUMN stallion_key",
                  "ALTER TABLE sheets DROP COLUMN uid", "ALTER TABLE readings DROP COLUMN uid",
                  "CREATE INDEX sheets_stallion ON sheets (stallion, saved_at, id)",
                  "UPDATE sheets SET search_text = lower(stallion) || '\n' || lower(notes)",
                  "UPDATE journal_meta SET value = '1' WHERE key = 'schema_version'"})
                QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
        }
        Journal journal(location);
        QVERIFY_OK(journal.open());
        QCOMPARE(journal.schemaVersion(), Journal::currentSchemaVersion());
        QStringList counts;
        for (const StallionCount &each : journal.stallions())
            counts << each.stallion + ':' + QString::number(each.collections);
        QCOMPARE(counts.join(' '), "André:3 Zeus:1"); // the spelling used most
        QCOMPARE(journal.sheetCount({"andre", {}, {}, {}}), 3);
        QCOMPARE(journal.sheetCount({{}, {}, {}, "old DAYS"}), 1);
        QCOMPARE(journal.sheetCount({{}, {}, {}, "dré"}), 3);
        SheetRecord again = blankSheet();
        again.uid = "6b0c0000-0000-4000-8000-000000000001";
        QVERIFY_OK(journal.saveSheet(again));
        const qint64 first = again.id;
        QVERIFY_OK(journal.saveSheet(again)); // a second delivery: kept once
        QCOMPARE(again.id, first);
        QCOMPARE(journal.sheetCount(), 5);
    }

    void operatorIsTheAccount()
    {
        // Whatever the environment says, the sheet names the account that printed it.
        const QByteArray user = qgetenv("USER");
        qputenv("USER", "mallory");
        Journal journal(freshLocation(kSqlite));
        SheetRecord sheet = blankSheet();
        const JournalError saved = journal.saveSheet(sheet);
        qputenv("USER", user);
        QVERIFY_OK(saved);
        const passwd *account = getpwuid(geteuid());
        QVERIFY(account);
        QCOMPARE(journal.sheet(sheet.id).value_or(SheetRecord{}).operatorName,
                 QString::fromLocal8Bit(account->pw_name));
    }

    void sqliteKeepsWhatItCommits()
    {
        // The connection's own settings show in what it does: a lock held by another
        // program is waited out for the busy time, not failed at once; a sheet naming a
        // reading that is not there is refused (foreign keys); the file keeps a write-ahead
        // log, which another connection sees.
        const QString location = freshLocation(kSqlite);
        Journal journal(location);
        QVERIFY_OK(journal.open());
        RawConnection raw(location);
        QSqlQuery query(raw.db());
        QVERIFY(query.exec("PRAGMA journal_mode") && query.next());
        QCOMPARE(query.value(0).toString(), "wal");
        query.finish();
        SheetRecord orphan = blankSheet();
        orphan.readingId = 4242;
        QCOMPARE(kindName(journal.saveSheet(orphan).kind), "WriteFailed");
        query.finish();
        // Another program holds the write lock for a second and a half, on its own thread.
        std::atomic<bool> locked = false;
        std::thread holder([&location, &locked] {
            RawConnection other(location);
            QSqlQuery lock(other.db());
            locked = lock.exec("BEGIN IMMEDIATE");
            std::this_thread::sleep_for(1500ms);
            lock.exec("COMMIT");
        });
        QTRY_VERIFY(locked.load());
        QElapsedTimer waited;
        waited.start();
        SheetRecord sheet = blankSheet();
        const JournalError saved = journal.saveSheet(sheet);
        const qint64 elapsed = waited.elapsed();
        holder.join();
        QVERIFY_OK(saved);
        QVERIFY2(elapsed >= 1000, qPrintable(QString::number(elapsed)));
    }

    void writerSavesOffTheCallersThread_data() { backendRows(); }
    void writerSavesOffTheCallersThread()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        // Made first, so it ends last: a failed check here ends the lock before the writer.
        JournalService writer(location);
        Journal holder(location); // another program in the middle of a save
        QVERIFY_OK(holder.open());
        RawConnection raw(location);
        QSqlQuery lock(raw.db());
        QVERIFY(lock.exec(backend == kSqlite ? "BEGIN IMMEDIATE" : "BEGIN"));
        if (backend == kPostgres)
            QVERIFY(lock.exec("LOCK TABLE sheets IN EXCLUSIVE MODE"));

        QSignalSpy saved(&writer, &JournalService::sheetSaved);
        QThread *emittedOn = nullptr;
        connect(
            &writer, &JournalService::sheetSaved, this,
            [&] { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
        writer.saveSheet(blankSheet()); // were it saving here, it would wait for the lock
        QCOMPARE(writer.pendingSaves(), 1);
        const QFuture<void> idle = writer.whenIdle();
        QTest::qWait(200);
        QVERIFY(!idle.isFinished()); // it is waiting for the lock, not done
        QVERIFY(lock.exec("COMMIT"));
        QVERIFY(saved.wait(10000));
        QCOMPARE(emittedOn, QThread::currentThread());
        QCOMPARE(writer.pendingSaves(), 0);
        QVERIFY(holder.sheet(saved.at(0).at(0).toLongLong()));
    }

    void writerReportsFailuresAndTriesAgain()
    {
        const QString blocker = m_scratch.filePath("blocker");
        QVERIFY(QFile(blocker).open(QIODevice::WriteOnly)); // a file where the folder would be
        JournalService writer(blocker + "/journal.sqlite");
        QSignalSpy failed(&writer, &JournalService::saveFailed);
        QSignalSpy readingSaved(&writer, &JournalService::readingSaved);
        writer.saveReading({});
        QVERIFY(failed.wait(10000));
        const JournalError error = failed.at(0).at(0).value<JournalError>();
        QCOMPARE(kindName(error.kind), "CannotOpen");
        QVERIFY2(error.reason.contains("folder could not be created"), qPrintable(error.reason));

        QVERIFY(QFile::remove(blocker));
        writer.saveReading({});
        QVERIFY(readingSaved.wait(10000));
        QCOMPARE(failed.count(), 1);
        QVERIFY(Journal(writer.location()).reading(readingSaved.at(0).at(0).toLongLong()));
    }

    void writerKeepsQueuedSaves_data() { backendRows(); }
    void writerKeepsQueuedSaves()
    {
        QFETCH(QString, backend);
        for (const bool destroy : {false, true}) { // else waitForIdle
            const QString location = freshLocation(backend);
            constexpr int kSaves = 25;
            auto writer = std::make_unique<JournalService>(location);
            QSignalSpy saved(writer.get(), &JournalService::sheetSaved);
            for (int n = 0; n < kSaves; ++n)
                writer->saveSheet(blankSheet("Thunder", QString("q%1").arg(n)));
            if (destroy)
                writer.reset();
            else
                writer->whenIdle().waitForFinished();
            const QList<SheetRecord> kept = Journal(location).sheets(); // newest first
            QCOMPARE(kept.size(), kSaves);
            QCOMPARE(kept.last().notes + ' ' + kept.first().notes,
                     QString("q0 q%1").arg(kSaves - 1));
            if (!destroy) {
                QCOMPARE(saved.count(), 0); // the signals come through the event loop, later
                QTRY_COMPARE(saved.count(), kSaves);
            }
        }
    }

    // A sheet linked to the last reading even when saved before the reading's id came back; a
    // sheet saved before its print, with the picture encoded on the worker, the print's outcome
    // following onto that same sheet.
    void writerLinksReadingsAndPrints_data() { backendRows(); }
    void writerLinksReadingsAndPrints()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        JournalService writer(location);
        QSignalSpy readingSaved(&writer, &JournalService::readingSaved);
        QSignalSpy sheetSaved(&writer, &JournalService::sheetSaved);
        QSignalSpy failed(&writer, &JournalService::saveFailed);
        QList<const QThread *> encodedOn;
        const auto encode = [&encodedOn] {
            encodedOn << QThread::currentThread();
            return windowPng();
        };
        writer.saveReading({0, {}, "/dev/ttyS0", "123.4", "123.4", {}});
        writer.saveSheetLinkedToLastReading(blankSheet(), encode);
        writer.recordPrintOutcome(true, "/tmp/sheet.pdf");
        writer.saveSheet(blankSheet(), encode); // a sheet whose concentration was typed over
        writer.recordPrintOutcome(false, "Lab printer");
        QVERIFY(readingSaved.wait(10000));
        SheetRecord withId = blankSheet();
        withId.readingId = readingSaved.at(0).at(0).toLongLong(); // the id the window was given
        writer.saveSheet(withId);
        writer.whenIdle().waitForFinished();
        QTRY_COMPARE_WITH_TIMEOUT(sheetSaved.count(), 3, 10000);
        QCOMPARE(failed.count(), 0);
        // Encoded before the call returned, so the picture is on the disk before the print.
        QCOMPARE(encodedOn, QList<const QThread *>(2, QThread::currentThread()));

        Journal journal(location);
        QStringList kept;
        for (const QList<QVariant> &emitted : std::as_const(sheetSaved)) {
            const SheetRecord sheet = journal.sheet(emitted.at(0).toLongLong()).value();
            QCOMPARE(sheet.workstation, QSysInfo::machineHostName()); // filled in when saved
            kept << QString("%1 %2 %3 %4")
                        .arg(sheet.readingId ? *sheet.readingId - *withId.readingId : -1)
                        .arg(sheet.printed)
                        .arg(sheet.printer)
                        .arg(sheet.picturePng == windowPng());
        }
        QCOMPARE(kept, QStringList({"0 1 /tmp/sheet.pdf 1", "-1 0 Lab printer 1", "0 0  0"}));
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
