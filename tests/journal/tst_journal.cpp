// The journal on SQLite and on a private PostgreSQL server: round trips, queries, other
// programs saving at once or killed mid-run, journals that cannot be written, where the journal
// is, and the writer thread the window saves through.
#include "journal.h"
#include "journal_writer.h"
#include "local_postgres.h"

#include <QCryptographicHash>
#include <QImage>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>

using namespace estrivo;
using namespace std::chrono_literals;
using Kind = JournalError::Kind;

namespace {

const QString kSqlite = "sqlite";
const QString kPostgres = "postgres";

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QByteArray windowPng()
{
    return fileBytes(ESTRIVO_WINDOW_PNG);
}

SheetRecord blankSheet()
{
    SheetRecord sheet;
    for (const Field field : kAllFields)
        sheet.text(field) = QString::fromUtf8(initialText(field));
    sheet.programVersion = "0.1.0";
    return sheet;
}

SheetRecord taggedSheet(const QString &stallion, const QString &notes, const QString &savedAt)
{
    SheetRecord sheet = blankSheet();
    sheet.text(Field::Text1) = stallion + '\n' + notes;
    sheet.stallion = stallion;
    sheet.notes = notes;
    sheet.savedAt = QDateTime::fromString(savedAt, Qt::ISODateWithMs);
    return sheet;
}

// Everything a sheet holds, to compare in one go; the picture by its digest.
QString describe(const SheetRecord &sheet)
{
    QStringList parts(sheet.fields.begin(), sheet.fields.end());
    parts << sheet.stallion << sheet.notes << sheet.savedAt.toUTC().toString(Qt::ISODateWithMs)
          << sheet.workstation << sheet.operatorName << sheet.programVersion
          << (sheet.printed ? "printed" : "not printed") << sheet.printer
          << QCryptographicHash::hash(sheet.picturePng, QCryptographicHash::Sha256).toHex()
          << (sheet.readingId ? QString::number(*sheet.readingId) : "no reading");
    return parts.join(" | ");
}

QString describe(const ReadingRecord &reading)
{
    return QStringList{QString::number(reading.id),
                       reading.takenAt.toUTC().toString(Qt::ISODateWithMs), reading.port,
                       reading.reply.toHex(' '), reading.value}
        .join(" | ");
}

QString tags(const QList<SheetRecord> &sheets) // the first word of each sheet's notes
{
    QStringList found;
    for (const SheetRecord &sheet : sheets)
        found << sheet.notes.section(' ', 0, 0);
    return found.join(' ');
}

QString kindName(Kind kind)
{
    return QStringList{
        "None", "CannotOpen", "SchemaTooNew", "ReadOnly", "WriteFailed", "NotFound"}[int(kind)];
}

// The helper program's report: ids committed, and the failure it stopped at.
struct Reported
{
    QList<qint64> ids;
    QString failure; // "KIND reason"
    QString count;   // of a reading run
};

Reported reported(const QByteArray &output)
{
    Reported result;
    for (const QByteArray &line : output.split('\n')) {
        if (line.startsWith("saved "))
            result.ids << line.split(' ').value(1).toLongLong();
        else if (line.startsWith("count "))
            result.count = QString::fromUtf8(line.mid(6));
        else if (line.startsWith("failed "))
            result.failure = kindName(Kind(line.split(' ').value(1).toInt())) + ' '
                             + QString::fromUtf8(line.mid(line.indexOf(' ', 7) + 1));
    }
    return result;
}

QString integrity(const QString &sqliteFile)
{
    const QString name = "integrity-check";
    QString verdict;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(sqliteFile);
        QSqlQuery query(db);
        verdict = db.open() && query.exec("PRAGMA integrity_check") && query.next()
                      ? query.value(0).toString()
                      : db.lastError().text() + query.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    return verdict;
}

} // namespace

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
        ++m_journals;
        if (backend == kSqlite)
            return m_scratch.filePath(QString("journal-%1/journal.sqlite").arg(m_journals));
        QString error;
        const QString uri
            = m_postgres.createDatabase(QString("journal_%1").arg(m_journals), &error);
        if (uri.isEmpty())
            qWarning("creating a database failed: %s", qPrintable(error));
        return uri;
    }
    static void backendRows()
    {
        QTest::addColumn<QString>("backend");
        QTest::newRow("sqlite") << kSqlite;
        QTest::newRow("postgres") << kPostgres;
    }
    QProcess *startHelper(const QStringList &arguments)
    {
        auto *helper = new QProcess(this);
        helper->start(m_helper, arguments);
        return helper;
    }
    // Runs the helper to its end: its exit code and report.
    static Reported finish(QProcess &helper, int *exitCode = nullptr)
    {
        if (!QTest::qWaitFor([&] { return helper.state() == QProcess::NotRunning; }, 60000))
            helper.kill();
        if (exitCode)
            *exitCode = helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
        const Reported result = reported(helper.readAllStandardOutput());
        if (!result.failure.isEmpty() || helper.exitCode() != 0)
            qInfo("helper: %s %s", qPrintable(result.failure),
                  helper.readAllStandardError().constData());
        return result;
    }
    // Every id there, each sheet's notes as the helper wrote them.
    static void verifyKept(Journal &journal, const QList<qint64> &ids)
    {
        for (const qint64 id : ids)
            QVERIFY2(journal.sheet(id), qPrintable(QString("sheet %1 lost").arg(id)));
    }

private slots:
    void initTestCase()
    {
        // A zone 14 hours east of UTC, so a date taken in local time instead of UTC shows.
        qputenv("TZ", "XYZ-14");
        tzset();
        QVERIFY(m_scratch.isValid());
        QVERIFY(QFile::setPermissions(m_scratch.path(), QFile::ReadOwner | QFile::WriteOwner
                                                            | QFile::ExeOwner | QFile::ReadOther
                                                            | QFile::ExeOther));
        m_helper = m_scratch.filePath("journal_helper");
        QVERIFY(QFile::copy(JOURNAL_HELPER, m_helper));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           m_scratch.filePath("config"));
        QString error;
        QVERIFY2(m_postgres.start(&error), qPrintable(error));
    }

    void splitStallionAndNotes_data()
    {
        QTest::addColumn<QString>("text1");
        QTest::addColumn<QString>("stallion");
        QTest::addColumn<QString>("notes");
        QTest::newRow("name only") << "Thunder"
                                   << "Thunder"
                                   << "";
        QTest::newRow("name and notes") << "Thunder\nquiet\nok"
                                        << "Thunder"
                                        << "quiet\nok";
        QTest::newRow("blank lines and blanks first") << "\n  \r\n\t Thunder Bay  \r\n  second\r\n"
                                                      << "Thunder Bay"
                                                      << "  second\r\n";
        QTest::newRow("old Mac line ends") << "Thunder\rnotes"
                                           << "Thunder"
                                           << "notes";
        QTest::newRow("empty box") << ""
                                   << ""
                                   << "";
        QTest::newRow("blanks only") << " \n\t\n"
                                     << ""
                                     << "";
        QTest::newRow("non-ASCII") << "Ölfeuer du Bœuf\nZweite Probe"
                                   << "Ölfeuer du Bœuf"
                                   << "Zweite Probe";
    }
    void splitStallionAndNotes()
    {
        QFETCH(QString, text1);
        const StallionAndNotes split = estrivo::splitStallionAndNotes(text1);
        QTEST(split.stallion, "stallion");
        QTEST(split.notes, "notes");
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
        for (const QString &backend : {kSqlite, kPostgres}) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(backend), name) << backend;
            };
            row("placeholders") << initial << ""
                                << ""
                                << "";
            QStringList overflow = initial;
            overflow[0] = "1E+308";
            overflow[1] = "60 ml";
            overflow[6] = "Overflow";
            overflow[7] = overflow[8] = overflow[9] = "";
            overflow[10] = "12/6/2026 11:40:12 PM";
            overflow[11] = "Thunder";
            row("overflow") << overflow << "Thunder"
                            << ""
                            << "Lab Laser";
            QStringList named = initial;
            named[0] = "123.4";
            named[11] = "  Ölfeuer du Bœuf ǅ 雷\nΣίσυφος’s half-brother";
            row("non-ASCII names") << named << "Ölfeuer du Bœuf ǅ 雷"
                                   << "Σίσυφος’s half-brother"
                                   << "Étiquettes ß";
            QStringList lines = initial;
            lines[11] = "\r\nThunder\r\nline one\r\n\r\n\tindented, trailing blank \r\n";
            row("multi-line notes") << lines << "Thunder"
                                    << "line one\r\n\r\n\tindented, trailing blank \r\n"
                                    << "/tmp/sheet.pdf";
        }
    }
    void roundTrip()
    {
        QFETCH(QString, backend);
        QFETCH(QStringList, texts);
        QFETCH(QString, printer);
        const QString location = freshLocation(backend);
        Journal journal(location);
        QVERIFY_OK(journal.open());
        QCOMPARE(journal.schemaVersion(), Journal::currentSchemaVersion());

        ReadingRecord reading{0, QDateTime(QDate(2026, 12, 6), QTime(23, 40, 12, 345), Qt::UTC),
                              "/dev/ttyUSB0", QByteArray("\r\n 123.4 \r\n\xff\x00\x7f", 11),
                              "123.4"};
        const ReadingRecord readingAsGiven = reading;
        QVERIFY_OK(journal.saveReading(reading));
        QVERIFY(reading.id > 0);

        SheetRecord sheet;
        std::copy(texts.begin(), texts.end(), sheet.fields.begin());
        sheet.savedAt = QDateTime(QDate(2026, 12, 6), QTime(23, 41, 2, 7), Qt::UTC);
        sheet.workstation = "lab-pc-2";
        sheet.operatorName = "mara";
        sheet.programVersion = "0.1.0";
        sheet.printed = !printer.isEmpty();
        sheet.printer = printer;
        sheet.picturePng = windowPng();
        sheet.readingId = reading.id;
        QVERIFY_OK(journal.saveSheet(sheet));
        QVERIFY(sheet.id > 0);
        // The journal splits the box as the window shows it.
        QTEST(sheet.stallion, "stallion");
        QTEST(sheet.notes, "notes");

        Journal again(location); // as another program would read it
        const std::optional<SheetRecord> back = again.sheet(sheet.id);
        QVERIFY2(back, qPrintable(again.lastError().reason));
        QCOMPARE(describe(*back), describe(sheet));
        QCOMPARE(back->id, sheet.id);
        const QImage printed = QImage::fromData(sheet.picturePng, "PNG");
        QVERIFY(!printed.isNull());
        QCOMPARE(QImage::fromData(back->picturePng, "PNG"), printed);
        const std::optional<ReadingRecord> readBack = again.reading(reading.id);
        QVERIFY(readBack);
        QCOMPARE(describe(*readBack), describe(reading));
        QCOMPARE(readBack->reply, readingAsGiven.reply);

        // Lists leave the picture out unless asked.
        const QList<SheetRecord> listed = again.sheets();
        QCOMPARE(listed.size(), 1);
        QVERIFY(listed[0].picturePng.isEmpty());
        QCOMPARE(again.sheets({}, true).value(0).picturePng, sheet.picturePng);
        QVERIFY(!again.sheet(sheet.id + 1));
        QCOMPARE(again.lastError().kind, Kind::NotFound);
    }

    void defaultsAndLinks_data() { backendRows(); }
    void defaultsAndLinks()
    {
        QFETCH(QString, backend);
        Journal journal(freshLocation(backend));
        SheetRecord sheet = blankSheet();
        const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
        QVERIFY_OK(journal.saveSheet(sheet)); // opens on its own
        QVERIFY(sheet.savedAt >= before && sheet.savedAt <= QDateTime::currentDateTimeUtc());
        QCOMPARE(sheet.workstation, QSysInfo::machineHostName());
        QVERIFY(!sheet.operatorName.isEmpty());
        QCOMPARE(journal.sheet(sheet.id)->savedAt, sheet.savedAt);
        // A sheet may only name a reading the journal holds; nothing of it is kept otherwise.
        SheetRecord dangling = blankSheet();
        dangling.readingId = 999;
        dangling.picturePng = windowPng();
        const JournalError refused = journal.saveSheet(dangling);
        QCOMPARE(kindName(refused.kind), kindName(Kind::WriteFailed));
        QVERIFY(!refused.reason.isEmpty());
        QCOMPARE(journal.sheetCount(), 1);
        QVERIFY_OK(journal.saveSheet(sheet)); // and the next save goes through
        QCOMPARE(journal.sheetCount(), 2);
    }

    void queries_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("stallion");
        QTest::addColumn<QDate>("since");
        QTest::addColumn<QDate>("until");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("expected"); // tags, newest first
        const QDate none;
        const QDate dec5(2026, 12, 5), dec6(2026, 12, 6);
        for (const QString &backend : {kSqlite, kPostgres}) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s: %s", qPrintable(backend), name) << backend;
            };
            row("everything") << "" << none << none << ""
                              << "a7 a5 a4 a3 a2 a1 a6";
            row("one stallion, exact case") << "Thunder" << none << none << ""
                                            << "a7 a2 a1";
            row("one day, both ends") << "" << dec6 << dec6 << ""
                                      << "a4 a3 a2";
            row("since a day") << "" << dec6 << none << ""
                               << "a7 a5 a4 a3 a2";
            row("until a day") << "" << none << dec5 << ""
                               << "a1 a6";
            row("search ASCII, any case") << "" << none << none << "tHUNDER"
                                          << "a7 a4 a2 a1";
            row("search umlaut, upper case") << "" << none << none << "ÖLF"
                                             << "a3";
            row("search Greek final sigma") << "" << none << none << "ΣΊΣΥΦΟΣ"
                                            << "a5";
            row("search notes, second line") << "" << none << none << "SECOND line"
                                             << "a5";
            row("search a percent sign") << "" << none << none << "0%"
                                         << "a2";
            row("search an underscore") << "" << none << none << "_"
                                        << "a4";
            row("search a backslash") << "" << none << none << "\\"
                                      << "a6";
            row("search finds nothing") << "" << none << none << "zebra"
                                        << "";
            row("all filters at once") << "Thunder" << dec6 << none << "SURE"
                                       << "a2";
        }
    }
    void queries()
    {
        QFETCH(QString, backend);
        QFETCH(QString, expected);
        if (!m_seeded.contains(backend)) {
            const QString location = freshLocation(backend);
            Journal seeding(location);
            for (SheetRecord sheet :
                 {taggedSheet("Thunder", "a1 first", "2026-12-05T23:59:59.999Z"),
                  taggedSheet("Thunder", "a2 100% sure", "2026-12-06T00:00:00.000Z"),
                  taggedSheet("Ölfeuer", "a3 Zweite Probe", "2026-12-06T12:00:00.000Z"),
                  taggedSheet("thunder", "a4 snake_case", "2026-12-06T23:59:59.999Z"),
                  taggedSheet("Σίσυφος", "a5 ΚΑΛΟ\nsecond line", "2026-12-07T00:00:00.000Z"),
                  taggedSheet("", "a6 no name C:\\lab", "2026-11-30T10:00:00.000Z"),
                  taggedSheet("Thunder", "a7 late", "2027-01-01T00:00:00.000Z")})
                QVERIFY_OK(seeding.saveSheet(sheet));
            m_seeded[backend] = location;
        }
        SheetFilter filter;
        QFETCH(QString, stallion);
        QFETCH(QDate, since);
        QFETCH(QDate, until);
        QFETCH(QString, search);
        filter = {stallion, since, until, search};
        Journal journal(m_seeded[backend]);
        QCOMPARE(tags(journal.sheets(filter)), expected);
        QCOMPARE(journal.sheetCount(filter),
                 qint64(expected.isEmpty() ? 0 : expected.count(' ') + 1));
        // What the records program's models read, column by name.
        QSqlQuery query = journal.sheetQuery(filter);
        QVERIFY2(query.isActive(), qPrintable(journal.lastError().reason));
        QVERIFY(!query.isForwardOnly());
        const int notes = int(Journal::sheetQueryColumns().indexOf("notes"));
        QCOMPARE(query.record().fieldName(notes), "notes");
        QCOMPARE(query.record().fieldName(Journal::sheetQueryColumn(Field::Text1)),
                 "stallion_and_notes");
        QStringList read;
        while (query.next())
            read << query.value(notes).toString().section(' ', 0, 0);
        QCOMPARE(read.join(' '), expected);
        QCOMPARE(query.record().count(), Journal::sheetQueryColumns().size());

        QStringList counts;
        for (const StallionCount &each : journal.stallions())
            counts << each.stallion + ':' + QString::number(each.collections);
        QCOMPARE(counts.join(' '), ":1 Thunder:3 thunder:1 Ölfeuer:1 Σίσυφος:1");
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
            QSqlQuery query(journal.database());
            query.prepare("UPDATE journal_meta SET value = ? WHERE key = ?");
            query.addBindValue(QString::number(newer));
            query.addBindValue("schema_version");
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        const QByteArray bytes = backend == kSqlite ? fileBytes(location) : QByteArray();
        Journal journal(location);
        const JournalError opened = journal.open();
        QCOMPARE(kindName(opened.kind), kindName(Kind::SchemaTooNew));
        QVERIFY2(opened.reason.contains("newer version"), qPrintable(opened.reason));
        QVERIFY(journal.isOpen());
        QVERIFY(journal.isReadOnly());
        QCOMPARE(journal.schemaVersion(), newer);
        QCOMPARE(journal.sheets().size(), 1); // still there to read
        SheetRecord refused = blankSheet();
        QCOMPARE(kindName(journal.saveSheet(refused).kind), kindName(Kind::SchemaTooNew));
        ReadingRecord reading;
        QCOMPARE(kindName(journal.saveReading(reading).kind), kindName(Kind::SchemaTooNew));
        journal.close();
        Journal later(location);
        QCOMPARE(kindName(later.open().kind), kindName(Kind::SchemaTooNew));
        QCOMPARE(later.schemaVersion(), newer); // never downgraded
        QCOMPARE(later.sheetCount(), 1);
        if (backend == kSqlite)
            QVERIFY(fileBytes(location) == bytes);
    }

    void writerKilledMidRun_data() { backendRows(); }
    void writerKilledMidRun()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        QProcess *helper = startHelper({location, "1000", "killed"});
        QByteArray output;
        connect(helper, &QProcess::readyReadStandardOutput, this,
                [&] { output += helper->readAllStandardOutput(); });
        QTRY_VERIFY_WITH_TIMEOUT(output.count('\n') >= 100, 30000);
        QCOMPARE(::kill(pid_t(helper->processId()), SIGKILL), 0);
        QTRY_COMPARE_WITH_TIMEOUT(helper->state(), QProcess::NotRunning, 30000);
        output += helper->readAllStandardOutput();
        QCOMPARE(helper->exitStatus(), QProcess::CrashExit);
        output.truncate(output.lastIndexOf('\n') + 1); // a line cut short was not reported
        const QList<qint64> ids = reported(output).ids;
        QVERIFY2(ids.size() >= 100 && ids.size() < 1000, qPrintable(QString::number(ids.size())));

        Journal journal(location);
        verifyKept(journal, ids);
        QVERIFY(journal.sheetCount() >= ids.size()); // at most one more, committed unreported
        QVERIFY(journal.sheetCount() <= ids.size() + 1);
        QCOMPARE(journal.sheet(ids.last())->notes, QString("killed %1").arg(ids.size() - 1));
        if (backend == kSqlite) {
            journal.close();
            QCOMPARE(integrity(location), "ok");
        }
    }

    void twoWritersAtOnce_data() { backendRows(); }
    void twoWritersAtOnce()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend); // made by whichever comes first
        QProcess *first = startHelper({location, "500", "first"});
        QProcess *second = startHelper({location, "500", "second"});
        int firstExit = -1, secondExit = -1;
        const Reported fromFirst = finish(*first, &firstExit);
        const Reported fromSecond = finish(*second, &secondExit);
        QCOMPARE(firstExit, 0);
        QCOMPARE(secondExit, 0);
        QCOMPARE(fromFirst.ids.size(), 500);
        QCOMPARE(fromSecond.ids.size(), 500);
        Journal journal(location);
        QCOMPARE(journal.sheetCount(), 1000);
        QCOMPARE(journal.sheetCount({{}, {}, {}, "second"}), 500);
        verifyKept(journal, fromFirst.ids + fromSecond.ids);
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
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec("CREATE TABLE contacts (name TEXT)"));
            }
            QSqlDatabase::removeDatabase("contacts");
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QByteArray before = fileBytes(path);
        Journal journal(path);
        const JournalError opened = journal.open();
        QCOMPARE(kindName(opened.kind), expected);
        SheetRecord sheet = blankSheet();
        const JournalError saved = journal.saveSheet(sheet);
        QCOMPARE(kindName(saved.kind), expected);
        if (expected == "None") {
            QCOMPARE(journal.sheetCount(), 1);
            return;
        }
        QVERIFY2(saved.reason.contains("left as it is"), qPrintable(saved.reason));
        QVERIFY(!journal.isOpen());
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
        const QString folder = m_scratch.filePath(QString("refusing-%1").arg(++m_journals));
        const QString location = folder + "/journal.sqlite";
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7755)));
        {
            Journal journal(location);
            for (int n = 0; n < 2; ++n) {
                SheetRecord sheet = blankSheet();
                QVERIFY_OK(journal.saveSheet(sheet));
            }
        }
        const QString refusing = folderReadOnly ? folder : location;
        QVERIFY(LocalPostgres::handOver(folderReadOnly ? location : folder));
        QVERIFY(QFile::setPermissions(refusing,
                                      QFileDevice::Permissions(folderReadOnly ? 0x5555 : 0x4444)));
        const QByteArray before = fileBytes(location);
        const auto helper = [this](const QStringList &arguments, int *exitCode) {
            QProcess process;
            LocalPostgres::dropPrivileges(process);
            process.start(m_helper, arguments);
            return finish(process, exitCode);
        };

        int exitCode = -1;
        const Reported refused = helper({location, "1", "refused"}, &exitCode);
        QCOMPARE(exitCode, 3);
        QVERIFY2(refused.failure.startsWith("ReadOnly The journal"), qPrintable(refused.failure));
        QVERIFY2(refused.failure.contains(folderReadOnly ? "folder" : "file"),
                 qPrintable(refused.failure));
        const Reported read = helper({location, "0", "reader"}, &exitCode);
        QCOMPARE(read.count.isEmpty() ? read.failure : "count " + read.count, meanwhile);
        QVERIFY(fileBytes(location) == before);

        // Once writable again, the next save goes through, after the two kept.
        QVERIFY(LocalPostgres::handOver(refusing));
        QVERIFY(QFile::setPermissions(refusing,
                                      QFileDevice::Permissions(folderReadOnly ? 0x7755 : 0x6600)));
        QCOMPARE(helper({location, "1", "allowed"}, &exitCode).ids.size(), 1);
        QCOMPARE(exitCode, 0);
        QCOMPARE(Journal(location).sheetCount(), 3);
    }

    void fullDisk()
    {
        const QString location = freshLocation(kSqlite);
        QList<qint64> ids;
        {
            Journal journal(location);
            for (int n = 0; n < 3; ++n) {
                SheetRecord sheet = blankSheet();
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
        helper.start(m_helper, {location, "1000", "full", ESTRIVO_WINDOW_PNG});
        int exitCode = -1;
        const Reported full = finish(helper, &exitCode);
        QCOMPARE(exitCode, 3);
        QVERIFY2(full.failure.startsWith("WriteFailed The journal could not be written:"),
                 qPrintable(full.failure));
        QVERIFY(!full.ids.isEmpty()); // it failed mid-run, not at the start
        ids += full.ids;

        QCOMPARE(integrity(location), "ok");
        Journal journal(location);
        verifyKept(journal, ids);
        QCOMPARE(journal.sheetCount(), ids.size());
        SheetRecord next = blankSheet();
        next.picturePng = windowPng();
        QVERIFY_OK(journal.saveSheet(next));
        QCOMPARE(journal.sheetCount(), ids.size() + 1);
    }

    void serverStoppedAndStartedAgain()
    {
        const QString location = freshLocation(kPostgres);
        Journal journal(location);
        JournalWriter writer(location);
        QSignalSpy saved(&writer, &JournalWriter::sheetSaved);
        QSignalSpy failed(&writer, &JournalWriter::saveFailed);
        QList<qint64> ids;
        const auto save = [&] {
            SheetRecord sheet = blankSheet();
            const JournalError error = journal.saveSheet(sheet);
            if (error.ok())
                ids << sheet.id;
            return error;
        };
        QVERIFY_OK(save());
        writer.saveSheet(blankSheet());
        QVERIFY(saved.wait(10000));

        QString problem;
        QVERIFY2(m_postgres.stop(&problem), qPrintable(problem));
        const JournalError down = save();
        QCOMPARE(kindName(down.kind), kindName(Kind::CannotOpen));
        QVERIFY2(down.reason.contains("server could not be reached"), qPrintable(down.reason));
        writer.saveSheet(blankSheet());
        QVERIFY(failed.wait(10000));
        QCOMPARE(kindName(failed.at(0).at(0).value<JournalError>().kind),
                 kindName(Kind::CannotOpen));

        QVERIFY2(m_postgres.start(&problem), qPrintable(problem));
        QVERIFY_OK(save());
        writer.saveSheet(blankSheet());
        QVERIFY(saved.wait(10000));
        // Restarted between two saves: the next save finds the old connection gone and
        // goes through on a new one.
        QVERIFY2(m_postgres.stop(&problem) && m_postgres.start(&problem), qPrintable(problem));
        QVERIFY_OK(save());
        writer.saveSheet(blankSheet());
        QVERIFY(saved.wait(10000));
        QCOMPARE(failed.count(), 1);

        ids << saved.at(0).at(0).toLongLong() << saved.at(1).at(0).toLongLong()
            << saved.at(2).at(0).toLongLong();
        verifyKept(journal, ids);
        QCOMPARE(journal.sheetCount(), 6);
    }

    void postgresLocations_data()
    {
        QTest::addColumn<QString>("uri"); // {db}: a database; {socket}: the socket folder
        QTest::addColumn<QString>("expected");
        QTest::newRow("socket folder as host parameter")
            << "postgresql://estrivo@/{db}?host={socket}"
            << "None";
        QTest::newRow("socket folder in the host part") << "postgresql://estrivo@{socket}/{db}"
                                                        << "None";
        QTest::newRow("short scheme, port and ssl mode")
            << "postgres://estrivo@/{db}?host={socket}&port=5432&sslmode=prefer"
            << "None";
        QTest::newRow("password in the URI")
            << "postgresql://estrivo:s3cret-pw@/{db}?host={socket}"
            << "None";
        QTest::newRow("no server there, password in the URI")
            << "postgresql://estrivo:s3cret-pw@/{db}?host=/nonexistent-estrivo"
            << "CannotOpen";
        QTest::newRow("no such database") << "postgresql://estrivo@/nosuchdb?host={socket}"
                                          << "CannotOpen";
        QTest::newRow("unknown keyword") << "postgresql://estrivo@/{db}?host={socket}&frob=1"
                                         << "CannotOpen";
        QTest::newRow("unclosed IPv6 address") << "postgresql://estrivo:s3cret-pw@[::1/{db}"
                                               << "CannotOpen";
        QTest::newRow("port not a number") << "postgresql://estrivo@localhost:54x/{db}"
                                           << "CannotOpen";
    }
    void postgresLocations()
    {
        QFETCH(QString, uri);
        QFETCH(QString, expected);
        static bool created = false;
        QString error;
        if (!created) {
            QVERIFY2(!m_postgres.createDatabase("locations", &error).isEmpty(), qPrintable(error));
            created = true;
        }
        uri.replace("{db}", "locations");
        uri.replace("{socket}", QUrl::toPercentEncoding(m_postgres.socketFolder()));
        Journal journal(uri);
        const JournalError opened = journal.open();
        QCOMPARE(kindName(opened.kind), expected);
        QVERIFY2(!opened.reason.contains("s3cret"), qPrintable(opened.reason));
        QVERIFY(!estrivo::displayLocation(uri).contains("s3cret"));
        if (expected == "None") {
            SheetRecord sheet = blankSheet();
            QVERIFY_OK(journal.saveSheet(sheet));
            QVERIFY(journal.sheet(sheet.id));
        }
    }

    void displayLocation_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("shown");
        QTest::newRow("file") << "/home/mara/.local/share/estrivo/journal.sqlite"
                              << "/home/mara/.local/share/estrivo/journal.sqlite";
        QTest::newRow("URI without password") << "postgresql://mara@lab:5433/estrivo"
                                              << "postgresql://mara@lab:5433/estrivo";
        QTest::newRow("password in the user part")
            << "postgresql://mara:pw@lab:5433/estrivo?sslmode=require"
            << "postgresql://mara:***@lab:5433/estrivo?sslmode=require";
        QTest::newRow("encoded @ in the password") << "postgres://mara:p%40ss@lab/estrivo"
                                                   << "postgres://mara:***@lab/estrivo";
        QTest::newRow("password parameter")
            << "postgresql://lab/estrivo?password=pw&sslmode=require"
            << "postgresql://lab/estrivo?password=***&sslmode=require";
        QTest::newRow("@ in a parameter only") << "postgresql://lab/estrivo?user=a@b"
                                               << "postgresql://lab/estrivo?user=a@b";
    }
    void displayLocation()
    {
        QFETCH(QString, location);
        QTEST(estrivo::displayLocation(location), "shown");
    }

    void location_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("expected"); // {data}: XDG_DATA_HOME; {cwd}: current folder
        QTest::addColumn<int>("source");
        const int option = int(JournalLocation::Source::Option);
        const int environment = int(JournalLocation::Source::Environment);
        const int settings = int(JournalLocation::Source::Settings);
        const int fallback = int(JournalLocation::Source::Default);
        QTest::newRow("option first") << "/srv/a.sqlite"
                                      << "/srv/b.sqlite"
                                      << "/srv/c.sqlite" << false << "/srv/a.sqlite" << option;
        QTest::newRow("environment before setting")
            << ""
            << "/srv/b.sqlite"
            << "/srv/c.sqlite" << false << "/srv/b.sqlite" << environment;
        QTest::newRow("setting") << ""
                                 << ""
                                 << "/srv/c.sqlite" << false << "/srv/c.sqlite" << settings;
        QTest::newRow("default") << ""
                                 << ""
                                 << "" << false << "{data}/estrivo/journal.sqlite" << fallback;
        QTest::newRow("demo default")
            << ""
            << ""
            << "" << true << "{data}/estrivo/demo-journal.sqlite" << fallback;
        QTest::newRow("demo, option") << "/srv/a.sqlite"
                                      << ""
                                      << "" << true << "/srv/a.sqlite" << option;
        QTest::newRow("demo, environment") << ""
                                           << "/srv/b.sqlite"
                                           << "" << true << "/srv/b.sqlite" << environment;
        QTest::newRow("demo, setting") << ""
                                       << ""
                                       << "/srv/c.sqlite" << true << "/srv/c.sqlite" << settings;
        QTest::newRow("URI in the setting")
            << ""
            << ""
            << "postgresql://lab/estrivo" << false << "postgresql://lab/estrivo" << settings;
        QTest::newRow("relative option") << "lab/journal.sqlite"
                                         << ""
                                         << "" << false << "{cwd}/lab/journal.sqlite" << option;
    }
    void location()
    {
        QFETCH(QString, option);
        QFETCH(QString, environment);
        QFETCH(QString, setting);
        QFETCH(bool, demo);
        QFETCH(QString, expected);
        const QString data = m_scratch.filePath("data");
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        qputenv("ESTRIVO_JOURNAL", environment.toLocal8Bit());
        {
            QSettings shared("Estrivo", "Estrivo");
            shared.setValue("journal/location", setting);
        }
        // The records program calls itself otherwise; the setting is shared all the same.
        QCoreApplication::setOrganizationName("Elsewhere");
        QCoreApplication::setApplicationName("estrivo-records");
        const JournalLocation found = resolveJournalLocation(option, demo);
        qunsetenv("ESTRIVO_JOURNAL");
        qunsetenv("XDG_DATA_HOME");
        expected.replace("{data}", data).replace("{cwd}", QDir::currentPath());
        QCOMPARE(found.location, expected);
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
        const auto mode = [](const QString &path) {
            struct stat status
            {
            };
            return stat(QFile::encodeName(path).constData(), &status) == 0
                       ? QString::number(status.st_mode & 07777, 8)
                       : QString("missing");
        };
        QCOMPARE(mode(top), "700");
        QCOMPARE(mode(top + "/lab"), "700");
        QCOMPARE(mode(location), "600");
        QCOMPARE(mode(location + "-wal"), "600");
    }

    void sqliteKeepsWhatItCommits()
    {
        Journal journal(freshLocation(kSqlite));
        QVERIFY_OK(journal.open());
        QStringList settings;
        for (const char *pragma :
             {"journal_mode", "synchronous", "foreign_keys", "busy_timeout"}) {
            QSqlQuery query(journal.database());
            QVERIFY(query.exec(QString("PRAGMA ") + pragma) && query.next());
            settings << pragma + QString("=") + query.value(0).toString();
        }
        QCOMPARE(settings.join(' '),
                 "journal_mode=wal synchronous=2 foreign_keys=1 busy_timeout=10000");
    }

    void writerSavesOffTheCallersThread_data() { backendRows(); }
    void writerSavesOffTheCallersThread()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        Journal holder(location); // another program in the middle of a save
        QVERIFY_OK(holder.open());
        QSqlQuery lock(holder.database());
        QVERIFY(lock.exec(backend == kSqlite ? "BEGIN IMMEDIATE" : "BEGIN"));
        if (backend == kPostgres)
            QVERIFY(lock.exec("LOCK TABLE sheets IN EXCLUSIVE MODE"));

        JournalWriter writer(location);
        QSignalSpy saved(&writer, &JournalWriter::sheetSaved);
        QThread *emittedOn = nullptr;
        connect(
            &writer, &JournalWriter::sheetSaved, this,
            [&] { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
        QElapsedTimer clock;
        clock.start();
        writer.saveSheet(blankSheet());
        QVERIFY(clock.elapsed() < 1000); // were it saving here, it would wait for the lock
        QCOMPARE(writer.pendingSaves(), 1);
        QVERIFY(!writer.waitForIdle(200ms)); // it is waiting for the lock, not done
        QCOMPARE(saved.count(), 0);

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
        JournalWriter writer(blocker + "/journal.sqlite");
        QSignalSpy failed(&writer, &JournalWriter::saveFailed);
        QSignalSpy readingSaved(&writer, &JournalWriter::readingSaved);
        writer.saveReading({});
        QVERIFY(failed.wait(10000));
        const JournalError error = failed.at(0).at(0).value<JournalError>();
        QCOMPARE(kindName(error.kind), kindName(Kind::CannotOpen));
        QVERIFY2(error.reason.contains("folder could not be created"), qPrintable(error.reason));

        QVERIFY(QFile::remove(blocker));
        writer.saveReading({});
        QVERIFY(readingSaved.wait(10000));
        QCOMPARE(failed.count(), 1);
        QVERIFY(Journal(writer.location()).reading(readingSaved.at(0).at(0).toLongLong()));
    }

    void writerKeepsQueuedSaves_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("destroy"); // else waitForIdle
        for (const QString &backend : {kSqlite, kPostgres}) {
            QTest::addRow("%s: waitForIdle", qPrintable(backend)) << backend << false;
            QTest::addRow("%s: destructor", qPrintable(backend)) << backend << true;
        }
    }
    void writerKeepsQueuedSaves()
    {
        QFETCH(QString, backend);
        QFETCH(bool, destroy);
        const QString location = freshLocation(backend);
        constexpr int kSaves = 25;
        auto writer = std::make_unique<JournalWriter>(location);
        QSignalSpy saved(writer.get(), &JournalWriter::sheetSaved);
        for (int n = 0; n < kSaves; ++n)
            writer->saveSheet(taggedSheet("Thunder", QString("q%1").arg(n), {}));
        if (destroy)
            writer.reset();
        else
            QVERIFY(writer->waitForIdle(30s));
        Journal journal(location);
        QCOMPARE(journal.sheetCount(), kSaves);
        QList<SheetRecord> kept = journal.sheets();
        std::reverse(kept.begin(), kept.end());
        QCOMPARE(kept.first().notes + ' ' + kept.last().notes, QString("q0 q%1").arg(kSaves - 1));
        if (!destroy) {
            QCOMPARE(saved.count(), 0); // the signals come through the event loop, later
            QTRY_COMPARE(saved.count(), kSaves);
        }
    }

    void writerLinksSheetsToReadings_data() { backendRows(); }
    void writerLinksSheetsToReadings()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        JournalWriter writer(location);
        QSignalSpy readingSaved(&writer, &JournalWriter::readingSaved);
        QSignalSpy sheetSaved(&writer, &JournalWriter::sheetSaved);
        writer.saveReading({0, {}, "/dev/ttyS0", "123.4", "123.4"});
        // Printed at once, before the reading's id came back.
        writer.saveSheetLinkedToLastReading(blankSheet());
        writer.saveSheet(blankSheet()); // a sheet whose concentration was typed over
        QVERIFY(readingSaved.wait(10000));
        const qint64 readingId = readingSaved.at(0).at(0).toLongLong();
        SheetRecord withId = blankSheet();
        withId.readingId = readingId; // the id the window was given
        writer.saveSheet(withId);
        QTRY_COMPARE_WITH_TIMEOUT(sheetSaved.count(), 3, 10000);

        Journal journal(location);
        QStringList links;
        for (const QList<QVariant> &emitted : std::as_const(sheetSaved)) {
            const std::optional<qint64> link
                = journal.sheet(emitted.at(0).toLongLong())->readingId;
            links << (link ? QString::number(*link - readingId) : "none");
        }
        QCOMPARE(links.join(' '), "0 none 0");
    }

    // A sheet is saved before its print, with the picture encoded on the worker; the print's
    // outcome follows onto that same sheet.
    void writerRecordsThePrintOfTheLastSheet_data() { backendRows(); }
    void writerRecordsThePrintOfTheLastSheet()
    {
        QFETCH(QString, backend);
        const QString location = freshLocation(backend);
        JournalWriter writer(location);
        QSignalSpy saved(&writer, &JournalWriter::sheetSaved);
        QSignalSpy failed(&writer, &JournalWriter::saveFailed);
        const QThread *caller = QThread::currentThread();
        const QThread *encodedOn = caller;
        writer.saveSheet(blankSheet(), [&encodedOn] {
            encodedOn = QThread::currentThread();
            return windowPng();
        });
        writer.recordPrintOutcome(true, "/tmp/sheet.pdf");
        writer.saveSheet(blankSheet());
        writer.recordPrintOutcome(false, "Lab printer");
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 2, 10000);
        QVERIFY(writer.waitForIdle(std::chrono::seconds(10)));
        QVERIFY(encodedOn != caller);
        QCOMPARE(failed.count(), 0);

        Journal journal(location);
        const auto first = journal.sheet(saved.at(0).at(0).toLongLong());
        const auto second = journal.sheet(saved.at(1).at(0).toLongLong());
        QVERIFY(first && second);
        QCOMPARE(first->picturePng, windowPng());
        QCOMPARE(QString("%1 %2").arg(first->printed).arg(first->printer), "1 /tmp/sheet.pdf");
        QCOMPARE(QString("%1 %2").arg(second->printed).arg(second->printer), "0 Lab printer");
    }
};

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
