// The records window offscreen over a journal of a few hundred sheets: the stallions and their
// counts, the filters, the chosen sheet's details and picture, the trend's lines, the exports
// and labels made from the window, and the journal location that is kept only once it works.
#include "journal_dialog.h"
#include "labels.h"
#include "labels_dialog.h"
#include "records_fixture.h"
#include "records_window.h"
#include "sheet_table_model.h"
#include "trend.h"

#include <QDateTimeAxis>
#include <QLineSeries>
#include <QScatterSeries>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtWidgets>

#include <sys/stat.h>

using namespace estrivo;
using namespace recordstest;

Q_DECLARE_METATYPE(SheetFilter)

class TestRecordsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void opensWithStallionsCounted();
    void filtersAndTrend_data();
    void filtersAndTrend();
    void onlyTheNewestSummaryShows();
    void detailsAndPicture();
    void exportsFromTheWindow();
    void reportByStallion();
    void labelsToPdf();
    void labelsDialogTexts_data();
    void labelsDialogTexts();
    void manyLabelsAskFirst();
    void noPrintService();
    void otherSavesShowLive();
    void journalThatComesLater();
    void firstStartAndHelp();
    void refreshKeepsTheOpenedSheet();
    void headerClickSorts();
    void sortedListFollowsSaves();
    void layoutIsRemembered();
    void journalLocationIsTestedFirst();
    void cleanupTestCase() { m_window.reset(); }

private:
    void choose(const QString &stallion);
    int shownRows() const;           // all the table's rows, fetched to the end
    QList<qint64> loadedIds() const; // the rows read so far, in the table's order
    void clickTitle(SheetColumn column);
    void setDays(QDate since, QDate until);
    // The status line's count and the trend's lines are those of the filter's sheets.
    void showsSummaryOf(const SheetFilter &filter, bool tableToo = true);
    template<typename T> T *child(const QString &name) const
    {
        return m_window->findChild<T *>(name);
    }

    QTemporaryDir m_dir;
    QString m_journal;
    QList<SheetRecord> m_sheets;
    std::unique_ptr<RecordsWindow> m_window;
    QTableView *m_table = nullptr;
    QTreeWidget *m_stallions = nullptr;
    TrendChartView *m_chart = nullptr;
};

void TestRecordsWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(u"config"_s));
    qunsetenv("ESTRIVO_JOURNAL");
    m_journal = m_dir.filePath(u"journal.sqlite"_s);
    m_sheets = fillJournal(m_journal, kSheets);
    QCOMPARE(m_sheets.size(), kSheets);

    m_window = std::make_unique<RecordsWindow>(m_journal);
    QSignalSpy opened(m_window.get(), &RecordsWindow::journalOpened);
    m_window->show();
    QVERIFY(opened.wait());
    QTRY_COMPARE(m_window->statusBar()->currentMessage(), u"%1 collections"_s.arg(kSheets));
    for (QTableView *table : m_window->findChildren<QTableView *>()) {
        if (table->accessibleName() == u"Collections"_s)
            m_table = table;
    }
    m_stallions = child<QTreeWidget>(u"stallions"_s);
    m_chart = m_window->findChild<TrendChartView *>();
    QVERIFY(m_table && m_stallions && m_chart);
}

void TestRecordsWindow::init()
{
    // Each test starts on the whole journal, newest first, as a failed one may have left a
    // filter or an order behind.
    m_table->sortByColumn(int(SheetColumn::Saved), Qt::DescendingOrder);
    child<QLineEdit>(u"search"_s)->clear();
    setDays({}, {});
    choose(u"All stallions"_s);
}

void TestRecordsWindow::choose(const QString &stallion)
{
    const auto found = m_stallions->findItems(stallion, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(stallion));
    if (m_stallions->currentItem() == found[0])
        return;
    // The rows come at once, the count and the trend from their own thread.
    QSignalSpy summarized(m_window.get(), &RecordsWindow::summaryShown);
    m_stallions->setCurrentItem(found[0]);
    QVERIFY(summarized.wait());
}

QList<qint64> TestRecordsWindow::loadedIds() const
{
    QList<qint64> ids;
    for (int row = 0; row < m_table->model()->rowCount(); ++row)
        ids << m_table->model()->index(row, 0).data(SheetTableModel::kSheetIdRole).toLongLong();
    return ids;
}

void TestRecordsWindow::clickTitle(SheetColumn column)
{
    QHeaderView *header = m_table->horizontalHeader();
    const int section = int(column);
    // The title must be in view to be clicked: a narrow window shows only some.
    m_table->scrollTo(m_table->model()->index(0, section));
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
               header->height() / 2));
}

int TestRecordsWindow::shownRows() const
{
    // Pages come from the journal's thread, one on its way at a time.
    auto *model = static_cast<SheetTableModel *>(m_table->model());
    while (QTest::qWaitFor([model] { return !model->isLoading(); }) && model->canFetchMore({}))
        model->fetchMore({});
    return model->rowCount();
}

void TestRecordsWindow::setDays(QDate since, QDate until)
{
    child<QDateEdit>(u"since"_s)->setDate(since.isValid() ? since : QDate(2026, 1, 1));
    child<QDateEdit>(u"until"_s)->setDate(until.isValid() ? until : QDate(2026, 1, 1));
    child<QCheckBox>(u"sinceOn"_s)->setChecked(since.isValid());
    child<QCheckBox>(u"untilOn"_s)->setChecked(until.isValid());
}

void TestRecordsWindow::showsSummaryOf(const SheetFilter &filter, bool tableToo)
{
    const QList<qint64> ids = selectedIds(m_sheets, filter);
    if (tableToo)
        QTRY_COMPARE(shownRows(), int(ids.size()));
    QTRY_COMPARE(m_window->statusBar()->currentMessage(),
                 u"%1 collection%2"_s.arg(ids.size()).arg(ids.size() == 1 ? "" : "s"));
    if (filter.stallion.isEmpty()) {
        // Nothing to misread: no points, no axes, only what to do.
        QCOMPARE(m_chart->valuesSeries()->count(), 0);
        QVERIFY(!m_chart->timeAxis()->isVisible() && !m_chart->valueAxis()->isVisible());
        QCOMPARE(m_chart->chart()->title(), u"Choose a stallion to see his trend"_s);
        return;
    }
    // One point a collection with a number; the mean as long. The calculator writes numbers
    // C's way: anything else is a placeholder.
    qsizetype measured = 0;
    for (int row = 0; row < ids.size(); ++row) {
        const SheetRecord &sheet = m_sheets[ids[row] - m_sheets.front().id];
        const QModelIndex cell = m_table->model()->index(row, int(SheetColumn::Stallion));
        QVERIFY(!tableToo || cell.data().toString() == filter.stallion);
        bool number = false;
        sheet.text(Field::Con).toDouble(&number);
        measured += number;
    }
    QCOMPARE(m_chart->quantity(), TrendQuantity::TotalSperm);
    QCOMPARE(m_chart->valuesSeries()->count(), measured);
    QCOMPARE(m_chart->meanSeries()->count(), measured);
    QVERIFY(m_chart->timeAxis()->isVisible() && m_chart->valueAxis()->isVisible());
    QCOMPARE(m_chart->valueAxis()->titleText(), u"Total sperm (billions)"_s);
    QCOMPARE(m_chart->timeAxis()->titleText(), u"Collection date"_s);
    const QList<QPointF> points = m_chart->valuesSeries()->points();
    QVERIFY(std::is_sorted(points.cbegin(), points.cend(),
                           [](QPointF a, QPointF b) { return a.x() < b.x(); }));
    QCOMPARE(m_chart->chart()->title(),
             u"%1: Total sperm (billions) per collection"_s.arg(filter.stallion));
}

void TestRecordsWindow::opensWithStallionsCounted()
{
    QCOMPARE(m_window->windowTitle(), u"Estrivo Records"_s);
    // The newest first batch is in; the rest comes as the view scrolls.
    QCOMPARE(m_table->model()->rowCount(), SheetTableModel::kBatchRows);
    QCOMPARE(m_table->model()->index(0, 0).data(SheetTableModel::kSheetIdRole).toLongLong(),
             m_sheets.back().id);
    QCOMPARE(m_stallions->topLevelItemCount(), kStallions.size() + 1);
    QCOMPARE(m_stallions->topLevelItem(0)->text(0), u"All stallions"_s);
    QCOMPARE(m_stallions->topLevelItem(0)->text(1), QString::number(kSheets));
    for (const QString &name : kStallions) {
        const auto found = m_stallions->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0]->text(1),
                 QString::number(selectedIds(m_sheets, {name, {}, {}, {}}).size()));
    }
    QTRY_COMPARE(m_window->statusBar()->currentMessage(), u"%1 collections"_s.arg(kSheets));
}

void TestRecordsWindow::filtersAndTrend_data()
{
    // Days count in local time, both ends included.
    QTest::addColumn<SheetFilter>("filter");
    for (const QString &name : kStallions)
        QTest::newRow(name.toUtf8().constData()) << SheetFilter{name, {}, {}, {}};
    // Each end on a day with one of his collections.
    QTest::newRow("history, days")
        << SheetFilter{u"Sören Ørsted"_s, QDate(2026, 3, 21), QDate(2026, 4, 9), {}};
    QTest::newRow("history, one day")
        << SheetFilter{u"Zeus"_s, QDate(2026, 3, 11), QDate(2026, 3, 11), {}};
    QTest::newRow("searched, days")
        << SheetFilter{u"Zeus"_s, QDate(2026, 3, 20), QDate(2026, 4, 10), u"libido"_s};
    QTest::newRow("all, searched, days")
        << SheetFilter{{}, QDate(2026, 3, 20), QDate(2026, 4, 10), u"LIBIDO"_s};
    // The calendar's own ends: no day before the first or after the last is left out.
    QTest::newRow("to the calendar's last day")
        << SheetFilter{{}, QDate(2026, 3, 20), child<QDateEdit>(u"until"_s)->maximumDate(), {}};
    QTest::newRow("from the calendar's first day") << SheetFilter{
        u"Zeus"_s, child<QDateEdit>(u"since"_s)->minimumDate(), QDate(2026, 3, 11), {}};
    QTest::newRow("the calendar's whole range")
        << SheetFilter{{},
                       child<QDateEdit>(u"since"_s)->minimumDate(),
                       child<QDateEdit>(u"until"_s)->maximumDate(),
                       {}};
}

void TestRecordsWindow::filtersAndTrend()
{
    QFETCH(SheetFilter, filter);
    QTest::keyClicks(child<QLineEdit>(u"search"_s), filter.search);
    setDays(filter.since, filter.until);
    choose(filter.stallion.isEmpty() ? u"All stallions"_s : filter.stallion);
    QCOMPARE(m_window->filter().since, filter.since);
    QCOMPARE(m_window->filter().until, filter.until);
    showsSummaryOf(filter);
}

void TestRecordsWindow::onlyTheNewestSummaryShows()
{
    // Two changes before the thread answers: the first one's trend never reaches the screen.
    choose(u"Zeus"_s);
    QStringList shown;
    const QMetaObject::Connection watch
        = connect(m_window.get(), &RecordsWindow::summaryShown, this, [&shown, this] {
              m_chart->valuesSeries(); // drawn, though the Trend tab is not in front
              shown << m_chart->chart()->title();
          });
    m_stallions->setCurrentItem(m_stallions->findItems(u"Ábaco"_s, Qt::MatchExactly).value(0));
    m_stallions->setCurrentItem(m_stallions->findItems(u"Nordlicht"_s, Qt::MatchExactly).value(0));
    QTRY_COMPARE(shown, QStringList{u"Nordlicht: Total sperm (billions) per collection"_s});
    disconnect(watch);
    showsSummaryOf({u"Nordlicht"_s, {}, {}, {}});
}

void TestRecordsWindow::detailsAndPicture()
{
    QAction *labels = child<QAction>(u"printLabels"_s);
    QCOMPARE(labels->isEnabled(), false);
    const auto value = [this](const QString &key) {
        return child<QLabel>(key)->text();
    };
    auto *picture = child<QLabel>(u"picture"_s);
    // Newest first: row r is sheet kSheets - 1 - r; every tenth kept its picture.
    for (int row : {kSheets - 1 - 250, kSheets - 1 - 251}) {
        const SheetRecord &sheet = m_sheets[kSheets - 1 - row];
        QTRY_VERIFY(shownRows() > row);
        m_table->scrollToBottom();
        m_table->selectRow(row);
        QTRY_COMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, sheet.id);
        QCOMPARE(value(u"record"_s), QString::number(sheet.id));
        for (Field field : kAllFields) {
            const QString shown = value(QString::fromLatin1(fieldName(field)));
            const bool volume
                = field == Field::SemenVol || field == Field::ExtVol || field == Field::VPD;
            const std::optional<double> ml = numberIn(sheet.text(field));
            QCOMPARE(shown,
                     volume && ml ? QString::number(*ml, 'f', 2) + u" ml"_s : sheet.text(field));
        }
        QCOMPARE(value(u"workstation"_s), sheet.workstation);
        QCOMPARE(value(u"operator"_s), sheet.operatorName);
        QCOMPARE(value(u"printed"_s),
                 sheet.printed ? u"Yes, to %1"_s.arg(sheet.printer) : u"No"_s);
        // At its own size, pixel for pixel.
        const QImage kept = QImage::fromData(sheet.picturePng, "PNG");
        QCOMPARE(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                 kept.convertToFormat(QImage::Format_RGB32));
        if (kept.isNull())
            QCOMPARE(picture->text(), u"No picture was kept with this sheet."_s);
        QCOMPARE(labels->isEnabled(), true);
    }
}

void TestRecordsWindow::exportsFromTheWindow()
{
    choose(u"Zeus"_s);
    const QList<qint64> ids = selectedIds(m_sheets, {u"Zeus"_s, {}, {}, {}});
    QSignalSpy finished(m_window.get(), &RecordsWindow::exportFinished);
    const auto outcome = [&finished] {
        return finished.wait()
                   ? finished.takeFirst().at(1).value<ExportOutcome>()
                   : ExportOutcome{0, ExportOutcome::Kind::WriteFailed, {}, u"<not finished>"_s};
    };

    // The report: its title, the chart, and every filtered row by the time it was saved.
    const QString pdf = m_dir.filePath(u"zeus.pdf"_s);
    m_window->exportReportTo(pdf);
    const ExportOutcome report = outcome();
    QCOMPARE(exportOutcomeText(report),
             u"%1 collections written to %2"_s.arg(ids.size()).arg(pdf));
    QCOMPARE(report.rows, ids.size());
    const QString text
        = QString::fromUtf8(toolOutput(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s}));
    QVERIFY2(text.contains(u"Estrivo Records: collections of Zeus"_s), qPrintable(text));
    QVERIFY(text.contains(u"Zeus: Total sperm (billions) per collection"_s)); // the chart
    for (qint64 id : ids) {
        const QString saved = savedText(m_sheets[id - m_sheets.front().id].savedAt);
        QVERIFY2(text.contains(saved), qPrintable(saved));
    }
    QCOMPARE(pdfInfo(pdf, u"Page size"_s), u"842 x 595 pts (A4)"_s);

    // The CSV from the window is marked as UTF-8 for spreadsheet programs; the rows follow.
    const QString csv = m_dir.filePath(u"zeus.csv"_s);
    m_window->exportCsvTo(csv);
    QCOMPARE(outcome().rows, ids.size());
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = written.readAll();
    QVERIFY(csvBytes.startsWith("\xEF\xBB\xBFid,saved_at,"));
    QCOMPARE(parseCsv(csvBytes.mid(3)).size(), ids.size() + 1);

    // Both go the careful way the command line goes: a link is not followed, the journal is
    // not written over.
    const auto bytes = [](const QString &name) {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };
    const QString other = m_dir.filePath(u"someone-else.txt"_s);
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::WriteOnly) && otherFile.write("kept\n") == 5);
    otherFile.close();
    const QString link = m_dir.filePath(u"zeus-link.csv"_s);
    QVERIFY(QFile::link(other, link));
    m_window->exportCsvTo(link);
    QCOMPARE(
        exportOutcomeText(outcome()),
        u"%1 was not written: it is a symbolic link, which may lead to any file."_s.arg(link));
    QCOMPARE(bytes(other), "kept\n");
    const QByteArray journal = bytes(m_journal);
    m_window->exportReportTo(m_journal);
    QCOMPARE(exportOutcomeText(outcome()),
             u"%1 was not written: it is the journal being read, or one of its files."_s.arg(
                 m_journal));
    QVERIFY(bytes(m_journal) == journal);
}

// A stallion's quantity as the report's summary line should give it, worked out here from the
// generated sheets' texts: mean, extremes, and the least-squares slope per 30 days by time.
static QString summaryLine(const QString &name, const QList<std::pair<QDateTime, double>> &points)
{
    const auto fixed = [](double value) {
        return QString::number(value, 'f', 2);
    };
    if (points.isEmpty())
        return name + u" 0 - - - -"_s;
    double meanDays = 0, meanValue = 0, low = points.front().second, high = low;
    const QDateTime origin = points.front().first;
    const auto daysOf = [&origin](const QDateTime &at) {
        return double(origin.secsTo(at)) / 86400.0;
    };
    for (const auto &[at, value] : points) {
        meanDays += daysOf(at) / double(points.size());
        meanValue += value / double(points.size());
        low = std::min(low, value);
        high = std::max(high, value);
    }
    double across = 0, spread = 0;
    for (const auto &[at, value] : points) {
        across += (daysOf(at) - meanDays) * (value - meanValue);
        spread += (daysOf(at) - meanDays) * (daysOf(at) - meanDays);
    }
    QString change = u"-"_s;
    if (points.size() > 1 && spread > 0) {
        const double slope = across / spread * 30.0;
        change = (slope >= 0 ? u"+"_s : QString()) + fixed(slope);
    }
    return QStringList{
        name, QString::number(points.size()), fixed(meanValue), fixed(low), fixed(high), change}
        .join(u' ');
}

void TestRecordsWindow::reportByStallion()
{
    QSettings(u"Estrivo"_s, u"estrivo-records"_s)
        .setValue(u"station/name"_s, u"Haras Los Álamos %1"_s);
    choose(u"All stallions"_s);
    QSignalSpy finished(m_window.get(), &RecordsWindow::exportFinished);
    const QString pdf = m_dir.filePath(u"all.pdf"_s);
    m_window->exportReportTo(pdf);
    QVERIFY(finished.wait(60000));
    const ExportOutcome report = finished.takeFirst().at(1).value<ExportOutcome>();
    QCOMPARE(exportOutcomeText(report), u"%1 collections written to %2"_s.arg(kSheets).arg(pdf));
    const QString layout
        = QString::fromUtf8(toolOutput(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s}));
    const QString text = layout.simplified();
    // Each row ends in the volumes at two decimals, whether printed, and a line of the notes.
    const QStringList lines = layout.split(u'\n');
    for (const SheetRecord &sheet : m_sheets) {
        const QString saved = savedText(sheet.savedAt);
        const auto found
            = std::find_if(lines.cbegin(), lines.cend(), [&saved](const QString &line) {
                  return line.trimmed().startsWith(saved);
              });
        QVERIFY2(found != lines.cend(), qPrintable(saved));
        const auto ml = [&sheet](Field field) {
            bool number = false;
            const double value = sheet.text(field).toDouble(&number);
            return number ? QString::number(value, 'f', 2) : sheet.text(field);
        };
        const QString end
            = QStringList{ml(Field::SemenVol), ml(Field::ExtVol),
                          sheet.printed ? u"Yes"_s : u"No"_s, sheet.notes.section(u'\n', 0, 0)}
                  .join(u' ')
                  .simplified();
        QVERIFY2(found->simplified().endsWith(end), qPrintable(*found + u" / "_s + end));
    }
    QVERIFY2(text.contains(u"Station: Haras Los Álamos %1; journal: "_s + m_journal),
             qPrintable(text.left(400)));
    QVERIFY(text.contains(u"least-squares trend"_s));

    // Each stallion's section holds his rows and none of the others'.
    QMap<qsizetype, QString> sectionAt;
    for (const QString &stallion : kStallions) {
        const qsizetype count = selectedIds(m_sheets, {stallion, {}, {}, {}}).size();
        const qsizetype at = text.indexOf(u"%1: %2 collections"_s.arg(stallion).arg(count));
        QVERIFY2(at >= 0, qPrintable(stallion));
        sectionAt.insert(at, stallion);
    }
    QCOMPARE(sectionAt.size(), kStallions.size());
    for (auto it = sectionAt.cbegin(); it != sectionAt.cend(); ++it) {
        const qsizetype end
            = std::next(it) == sectionAt.cend() ? text.size() : std::next(it).key();
        const QString section = text.mid(it.key(), end - it.key());
        QList<std::pair<QDateTime, double>> concentration, motility, total, doses;
        for (const SheetRecord &sheet : m_sheets) {
            const bool his = sheet.stallion == it.value();
            QCOMPARE(section.contains(savedText(sheet.savedAt)), his);
            if (!his)
                continue;
            bool isCon = false, isGfv = false, isMot = false, isDoses = false;
            const double con = sheet.text(Field::Con).toDouble(&isCon);
            const double gfv = sheet.text(Field::GFV).toDouble(&isGfv);
            const double mot = sheet.text(Field::Motility).toDouble(&isMot);
            const double dose = sheet.text(Field::NumDoses).toDouble(&isDoses);
            if (isCon)
                concentration << std::pair{sheet.savedAt, con};
            if (isMot)
                motility << std::pair{sheet.savedAt, mot};
            if (isCon && isGfv)
                total << std::pair{sheet.savedAt, con * gfv / 1000.0};
            if (isDoses)
                doses << std::pair{sheet.savedAt, dose};
        }
        for (const QString &line :
             {summaryLine(u"Concentration (M/ml)"_s, concentration),
              summaryLine(u"Motility (%)"_s, motility),
              summaryLine(u"Total sperm (billions)"_s, total), summaryLine(u"Doses"_s, doses)}) {
            QVERIFY2(section.contains(line),
                     qPrintable(it.value() + u": "_s + line + u"\n"_s + section.left(700)));
        }
    }

    // Every page numbered against the pages there are.
    const int pages = pdfInfo(pdf, u"Pages"_s).toInt();
    QVERIFY(pages > kStallions.size());
    for (int page = 1; page <= pages; ++page) {
        const QString number = QString::number(page);
        const QString shown = QString::fromUtf8(
            toolOutput(u"pdftotext"_s, {u"-f"_s, number, u"-l"_s, number, pdf, u"-"_s}));
        QVERIFY2(shown.contains(u"Page %1 of %2"_s.arg(page).arg(pages)), qPrintable(shown));
    }
}

void TestRecordsWindow::labelsToPdf()
{
    choose(u"All stallions"_s);
    m_table->selectRow(3);
    const SheetRecord sheet = m_sheets[kSheets - 1 - 3];
    QTRY_COMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, sheet.id);
    child<QAction>(u"printLabels"_s)->trigger();
    QTRY_VERIFY(m_window->findChild<LabelsDialog *>());
    auto *dialog = m_window->findChild<LabelsDialog *>();
    QTRY_VERIFY(dialog->markingKnown()); // read from the journal on its thread
    auto *count = dialog->findChild<QSpinBox *>(u"count"_s);
    QCOMPARE(count->value(), std::max(1, sheet.text(Field::NumDoses).toInt()));
    count->setValue(3);
    dialog->findChild<QDoubleSpinBox *>(u"labelWidth"_s)->setValue(50);
    dialog->findChild<QDoubleSpinBox *>(u"labelHeight"_s)->setValue(30);
    auto *target = dialog->findChild<QComboBox *>(u"target"_s);
    target->setCurrentIndex(target->findText(u"PDF file"_s));
    QSignalSpy printed(dialog, &LabelsDialog::printed);
    // Written as the exports are: a FIFO is neither waited on nor written, the journal is not
    // written over.
    const QString fifo = m_dir.filePath(u"labels-fifo.pdf"_s);
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    auto *status = dialog->findChild<QLabel *>(u"status"_s);
    for (const auto &[file, why] :
         {std::pair{fifo, u"it is a FIFO, not a regular file."_s},
          std::pair{m_journal, u"it is the journal being read, or one of its files."_s}}) {
        dialog->findChild<QLineEdit *>(u"pdfFile"_s)->setText(file);
        dialog->findChild<QPushButton *>(u"print"_s)->click();
        QCOMPARE(status->text(), u"Not printed: %1 was not written: %2"_s.arg(file, why));
    }
    QCOMPARE(printed.size(), 0);
    QVERIFY(QFileInfo(fifo).isFile() == false && QFileInfo::exists(fifo));
    const QString pdf = m_dir.filePath(u"labels.pdf"_s);
    dialog->findChild<QLineEdit *>(u"pdfFile"_s)->setText(pdf);
    dialog->findChild<QPushButton *>(u"print"_s)->click();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(pdfInfo(pdf, u"Pages"_s), u"3"_s);
    QCOMPARE(pdfInfo(pdf, u"Page size"_s), u"142 x 85 pts"_s); // 50 x 30 mm, whole points
}

void TestRecordsWindow::manyLabelsAskFirst()
{
    // More than kLabelsWithoutAsking labels are printed only once the operator says so; every
    // label is numbered against the collection's doses, not the labels printed.
    choose(u"All stallions"_s);
    m_table->selectRow(4);
    const SheetRecord sheet = m_sheets[kSheets - 1 - 4];
    const int doses = sheet.text(Field::NumDoses).toInt();
    QVERIFY(doses > 1 && doses < kLabelsWithoutAsking);
    QTRY_COMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, sheet.id);
    child<QAction>(u"printLabels"_s)->trigger();
    QPointer<LabelsDialog> dialog;
    QTRY_VERIFY((dialog = m_window->findChild<LabelsDialog *>()) && dialog->isVisible()
                && dialog->markingKnown());
    auto *target = dialog->findChild<QComboBox *>(u"target"_s);
    target->setCurrentIndex(target->findText(u"PDF file"_s));
    auto *count = dialog->findChild<QSpinBox *>(u"count"_s);
    auto *print = dialog->findChild<QPushButton *>(u"print"_s);
    QSignalSpy printed(dialog, &LabelsDialog::printed);
    const auto question = [&dialog] {
        QMessageBox *box = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            box = dialog ? dialog->findChild<QMessageBox *>(u"confirmManyLabels"_s) : nullptr;
            return box && box->isVisible();
        });
        return shown ? box : nullptr;
    };

    // Up to the limit: printed at once.
    const QString few = m_dir.filePath(u"labels-few.pdf"_s);
    dialog->findChild<QLineEdit *>(u"pdfFile"_s)->setText(few);
    count->setValue(kLabelsWithoutAsking);
    print->click();
    QCOMPARE(printed.size(), 1);
    QCOMPARE(pdfInfo(few, u"Pages"_s), QString::number(kLabelsWithoutAsking));
    QTRY_VERIFY(!dialog);

    // Past it: asked, and nothing printed on No.
    child<QAction>(u"printLabels"_s)->trigger();
    QTRY_VERIFY((dialog = m_window->findChild<LabelsDialog *>()) && dialog->isVisible()
                && dialog->markingKnown());
    target = dialog->findChild<QComboBox *>(u"target"_s);
    target->setCurrentIndex(target->findText(u"PDF file"_s));
    const QString many = m_dir.filePath(u"labels-many.pdf"_s);
    dialog->findChild<QLineEdit *>(u"pdfFile"_s)->setText(many);
    count = dialog->findChild<QSpinBox *>(u"count"_s);
    print = dialog->findChild<QPushButton *>(u"print"_s);
    const int asked = kLabelsWithoutAsking + 1;
    count->setValue(asked);
    QSignalSpy printedMany(dialog, &LabelsDialog::printed);
    print->click();
    QMessageBox *confirm = question();
    QVERIFY(confirm);
    QCOMPARE(confirm->text(), u"Print %1 labels?"_s.arg(asked));
    QCOMPARE(confirm->informativeText(), u"The collection holds %1 whole doses."_s.arg(doses));
    confirm->button(QMessageBox::No)->click();
    QTRY_VERIFY(!dialog->findChild<QMessageBox *>(u"confirmManyLabels"_s));
    QCOMPARE(printedMany.size(), 0);
    QVERIFY(!QFileInfo::exists(many));
    QVERIFY(dialog && dialog->isVisible());

    // Asked again and confirmed: printed, each label numbered against the doses.
    print->click();
    confirm = question();
    QVERIFY(confirm);
    confirm->button(QMessageBox::Yes)->click();
    QTRY_COMPARE(printedMany.size(), 1);
    QCOMPARE(pdfInfo(many, u"Pages"_s), QString::number(asked));
    const auto pageText = [&many](int page) {
        const QString number = QString::number(page);
        return QString::fromUtf8(
            toolOutput(u"pdftotext"_s, {u"-f"_s, number, u"-l"_s, number, many, u"-"_s}));
    };
    QVERIFY2(pageText(1).contains(u"Dose 1 of %1\n"_s.arg(doses)), qPrintable(pageText(1)));
    QVERIFY2(pageText(doses).contains(u"Dose %1 of %1\n"_s.arg(doses)),
             qPrintable(pageText(doses)));
    QVERIFY2(pageText(asked).contains(u"Dose %1\n"_s.arg(asked)), qPrintable(pageText(asked)));
    QVERIFY(!pageText(asked).contains(u" of "_s));
}

void TestRecordsWindow::labelsDialogTexts_data()
{
    QTest::addColumn<QString>("stallion");
    QTest::addColumn<QString>("date"); // the sheet's Date text
    QTest::addColumn<QString>("heading");
    const QDateTime saved(QDate(2026, 4, 2), QTime(9, 30), Qt::UTC);
    const QString savedDay = QLocale().toString(saved.toLocalTime().date(), QLocale::ShortFormat);
    const QDateTime read(QDate(2026, 4, 1), QTime(7, 15, 0));
    const QString readText = read.toString(Qt::ISODate); // a form any desktop reads back
    const QString readDay = QLocale().toString(read.date(), QLocale::ShortFormat);
    QTest::newRow("no date: the save's")
        << u"Zeus"_s << QString() << u"Zeus, saved %1, record 28"_s.arg(savedDay);
    QTest::newRow("with a date") << u"Zeus"_s << readText
                                 << u"Zeus, collected %1, record 28"_s.arg(readDay);
    QTest::newRow("placeholders in the name")
        << u"Zeus %3 %1 %2"_s << QString()
        << u"Zeus %3 %1 %2, saved "_s + savedDay + u", record 28"_s;
}

void TestRecordsWindow::labelsDialogTexts()
{
    QFETCH(QString, stallion);
    QFETCH(QString, date);
    QFETCH(QString, heading);
    SheetRecord sheet = m_sheets.front();
    sheet.id = 28;
    sheet.stallion = stallion;
    sheet.text(Field::Date) = date;
    sheet.savedAt = QDateTime(QDate(2026, 4, 2), QTime(9, 30), Qt::UTC);
    LabelsDialog dialog(sheet, m_journal);
    QStringList headings;
    QHash<QString, QWidget *> buddies; // of every label with a mnemonic
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text().endsWith(u", record 28"_s))
            headings << label->text();
        else if (label->text().contains(u'&'))
            buddies.insert(label->text(), label->buddy());
    }

    // Every label with a mnemonic hands Alt and its letter to its box, so no "&" shows.
    QCOMPARE(buddies.size(), 4);
    for (auto it = buddies.cbegin(); it != buddies.cend(); ++it)
        QVERIFY2(it.value(), qPrintable(it.key()));
    QCOMPARE(buddies.value(u"Label &size:"_s),
             dialog.findChild<QDoubleSpinBox *>(u"labelWidth"_s));
    QCOMPARE(buddies.value(u"PDF &file:"_s), dialog.findChild<QLineEdit *>(u"pdfFile"_s));
    QCOMPARE(headings, QStringList{heading});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_S, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QDoubleSpinBox *>(u"labelWidth"_s));
}

void TestRecordsWindow::noPrintService()
{
    // This test's print service is a socket nobody listens on: said so, whichever printer.
    QVERIFY(!qEnvironmentVariableIsEmpty("CUPS_SERVER"));
    for (const QString &printer : {QString(), u"Labels"_s}) {
        LabelJob job;
        job.count = 1;
        job.printerName = printer;
        const PrintOutcome outcome = printLabels(m_sheets.front(), job);
        QCOMPARE(outcome.error, PrintError::NoPrinter);
        QCOMPARE(outcome.detail, u"The print service does not answer (is CUPS running?)."_s);
    }
}

void TestRecordsWindow::otherSavesShowLive()
{
    // Another program saves while a sheet is open and the view scrolled: the new sheets come
    // in without Refresh, the opened sheet, its selection and the rows in view stay.
    choose(u"All stallions"_s);
    QTRY_VERIFY(shownRows() > 40);
    m_table->selectRow(30);
    const qint64 opened
        = m_table->model()->index(30, 0).data(SheetTableModel::kSheetIdRole).toLongLong();
    QTRY_COMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, opened);
    m_table->scrollTo(m_table->model()->index(30, 0), QAbstractItemView::PositionAtTop);
    const auto topRowId = [this] {
        return m_table->indexAt(QPoint(2, 2)).data(SheetTableModel::kSheetIdRole).toLongLong();
    };
    const qint64 topBefore = topRowId();
    QSignalSpy live(m_window.get(), &RecordsWindow::liveUpdated);
    QList<SheetRecord> late{generatedSheet(kSheets * 6), generatedSheet(kSheets * 6 + 1)};
    {
        Journal journal(m_journal);
        QVERIFY(journal.open().ok());
        for (SheetRecord &sheet : late)
            QVERIFY(journal.saveSheet(sheet).ok());
    }
    m_sheets << late;
    QElapsedTimer shown;
    shown.start();
    QTRY_COMPARE_WITH_TIMEOUT(
        m_table->model()->index(0, 0).data(SheetTableModel::kSheetIdRole).toLongLong(),
        late.back().id, 2000);
    QVERIFY(live.size() >= 1);
    QCOMPARE(m_table->model()->index(1, 0).data(SheetTableModel::kSheetIdRole).toLongLong(),
             late.front().id);
    QCOMPARE(m_table->currentIndex().data(SheetTableModel::kSheetIdRole).toLongLong(), opened);
    QCOMPARE(m_table->currentIndex().row(), 32);
    QCOMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, opened);
    QCOMPARE(topRowId(), topBefore);
    QTRY_COMPARE(m_stallions->topLevelItem(0)->text(1), QString::number(m_sheets.size()));
    QTRY_COMPARE(m_window->statusBar()->currentMessage(),
                 u"%1 collections"_s.arg(m_sheets.size()));
}

void TestRecordsWindow::journalThatComesLater()
{
    // No journal yet (a share not mounted): said plainly with the way out, nothing made; once
    // it is there the window shows it by itself, no Refresh needed.
    const QString later = m_dir.filePath(u"later.sqlite"_s);
    RecordsWindow window(later);
    window.show();
    QTRY_VERIFY(window.journalNotice().contains(u"No journal at %1."_s.arg(later)));
    QVERIFY2(window.journalNotice().contains(u"File, Journal Location"_s),
             qPrintable(window.journalNotice()));
    QVERIFY(!QFileInfo::exists(later));
    QCOMPARE(fillJournal(later, 4).size(), 4);
    QSignalSpy opened(&window, &RecordsWindow::journalOpened);
    QVERIFY(opened.wait(10000));
    QTRY_COMPARE(window.journalNotice(), QString());
    auto *table = window.findChild<QTableView *>(u"collections"_s);
    QTRY_COMPARE(table->model()->rowCount(), 4);
}

void TestRecordsWindow::firstStartAndHelp()
{
    // An empty journal says what will fill the window and where it reads from; the manual and
    // the About box are a key or a menu away.
    const QString empty = m_dir.filePath(u"empty.sqlite"_s);
    QVERIFY(Journal(empty).open().ok());
    RecordsWindow window(empty);
    window.show();
    QTRY_COMPARE(window.journalNotice(),
                 u"No collections yet: sheets appear here when they are printed in Estrivo. "
                 "Journal: %1"_s.arg(empty));
    auto *manual = window.findChild<QAction *>(u"manual"_s);
    QCOMPARE(manual->shortcut(), QKeySequence(QKeySequence::HelpContents));
    manual->trigger();
    QTextBrowser *text = nullptr;
    QTRY_VERIFY((text = window.findChild<QTextBrowser *>(u"manualText"_s)));
    QVERIFY(text->toPlainText().contains(u"Journal Location"_s));
    window.findChild<QAction *>(u"about"_s)->trigger();
    QMessageBox *about = nullptr;
    QTRY_VERIFY((about = window.findChild<QMessageBox *>(u"aboutBox"_s)));
    QVERIFY(about->informativeText().contains(u"General Public License"_s));
    QVERIFY(about->informativeText().contains(empty));
    QVERIFY(!window.windowIcon().pixmap(48, 48).isNull()); // its own icon, really loaded
}

void TestRecordsWindow::refreshKeepsTheOpenedSheet()
{
    // Refresh after a sheet's details were opened reads the journal anew (no statement left
    // open holds an old picture of it) and chooses the same sheet again.
    choose(u"All stallions"_s);
    m_table->selectRow(5);
    const qint64 opened
        = m_table->model()->index(5, 0).data(SheetTableModel::kSheetIdRole).toLongLong();
    QTRY_COMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, opened);
    SheetRecord late = generatedSheet(kSheets * 6 + 2);
    {
        Journal journal(m_journal);
        QVERIFY(journal.saveSheet(late).ok());
    }
    m_sheets << late;
    m_window->refresh();
    QTRY_COMPARE(m_table->model()->index(0, 0).data(SheetTableModel::kSheetIdRole).toLongLong(),
                 late.id);
    QTRY_COMPARE(m_table->currentIndex().data(SheetTableModel::kSheetIdRole).toLongLong(), opened);
    QTRY_COMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, opened);
    QTRY_COMPARE(m_window->statusBar()->currentMessage(),
                 u"%1 collections"_s.arg(m_sheets.size()));
}

void TestRecordsWindow::headerClickSorts()
{
    // A click on a title orders the whole journal by that column, a second click the other
    // way; a column the journal cannot order keeps the order there is.
    QHeaderView *header = m_table->horizontalHeader();
    QVERIFY(m_table->isSortingEnabled());
    QTRY_COMPARE(loadedIds().mid(0, 60),
                 sortedIds(m_sheets, SheetColumn::Saved, false).mid(0, 60));
    const auto shows = [this](SheetColumn column, bool ascending) {
        const QList<qint64> expected = sortedIds(m_sheets, column, ascending);
        // Whole pages: the rows past the first come with the page after them.
        QTRY_VERIFY(m_table->model()->rowCount() >= SheetTableModel::kBatchRows);
        QTRY_COMPARE(loadedIds(), expected.mid(0, m_table->model()->rowCount()));
    };
    clickTitle(SheetColumn::Concentration);
    QCOMPARE(header->sortIndicatorSection(), int(SheetColumn::Concentration));
    const bool firstAscending = header->sortIndicatorOrder() == Qt::AscendingOrder;
    shows(SheetColumn::Concentration, firstAscending);
    clickTitle(SheetColumn::Concentration);
    QCOMPARE(header->sortIndicatorOrder() == Qt::AscendingOrder, !firstAscending);
    shows(SheetColumn::Concentration, !firstAscending);
    // Placeholders and all, the rows a page brings stay in order past its first batch.
    QCOMPARE(shownRows(), m_sheets.size());
    QCOMPARE(loadedIds(), sortedIds(m_sheets, SheetColumn::Concentration, !firstAscending));

    clickTitle(SheetColumn::Notes);
    QCOMPARE(header->sortIndicatorSection(), int(SheetColumn::Concentration));
    QCOMPARE(header->sortIndicatorOrder() == Qt::AscendingOrder, !firstAscending);
    QCOMPARE(loadedIds(), sortedIds(m_sheets, SheetColumn::Concentration, !firstAscending));

    clickTitle(SheetColumn::Stallion);
    QCOMPARE(header->sortIndicatorSection(), int(SheetColumn::Stallion));
    shows(SheetColumn::Stallion, header->sortIndicatorOrder() == Qt::AscendingOrder);
}

void TestRecordsWindow::sortedListFollowsSaves()
{
    // Sorted by name, a sheet saved elsewhere comes in where its name puts it, and the sheet
    // that was chosen stays chosen.
    m_table->sortByColumn(int(SheetColumn::Stallion), Qt::AscendingOrder);
    QTRY_COMPARE(loadedIds().mid(0, 120),
                 sortedIds(m_sheets, SheetColumn::Stallion, true).mid(0, 120));
    m_table->selectRow(70);
    const qint64 opened
        = m_table->model()->index(70, 0).data(SheetTableModel::kSheetIdRole).toLongLong();
    QTRY_COMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, opened);
    // Names that sort first: both come within the first page, one above the chosen row.
    QList<SheetRecord> late{generatedSheet(kSheets * 8 + 3), generatedSheet(kSheets * 8 + 4)};
    {
        Journal journal(m_journal);
        QVERIFY(journal.open().ok());
        for (SheetRecord &sheet : late)
            QVERIFY(journal.saveSheet(sheet).ok());
    }
    m_sheets << late;
    const QList<qint64> expected = sortedIds(m_sheets, SheetColumn::Stallion, true);
    QVERIFY(expected.indexOf(late.front().id) < expected.indexOf(opened));
    QTRY_VERIFY_WITH_TIMEOUT(loadedIds().contains(late.back().id), 5000);
    QTRY_COMPARE(loadedIds(), expected.mid(0, m_table->model()->rowCount()));
    QTRY_COMPARE(m_table->currentIndex().data(SheetTableModel::kSheetIdRole).toLongLong(), opened);
    QCOMPARE(m_table->currentIndex().row(), int(expected.indexOf(opened)));
    QTRY_COMPARE(m_window->currentSheet().value_or(SheetRecord{}).id, opened);
}

void TestRecordsWindow::layoutIsRemembered()
{
    // The size, the splitters, the columns and the order one window leaves, the next one
    // starts with; kept in the records program's own settings, not in the shared ones.
    const auto settings = [] {
        return QSettings(u"Estrivo"_s, u"estrivo-records"_s);
    };
    settings().clear();
    const auto shown = [](RecordsWindow &window) {
        QSignalSpy opened(&window, &RecordsWindow::journalOpened);
        window.show();
        return opened.wait();
    };
    const QSize size(700, 500);
    QList<int> mainSizes;
    QList<int> listSizes;
    {
        RecordsWindow first(m_journal);
        QVERIFY(shown(first));
        QVERIFY(first.size() != size);
        first.resize(size);
        auto *main = first.findChild<QSplitter *>(u"mainSplitter"_s);
        auto *list = first.findChild<QSplitter *>(u"listSplitter"_s);
        QVERIFY(main && list);
        main->setSizes({311, main->width() - 311 - main->handleWidth()});
        list->setSizes({163, list->height() - 163 - list->handleWidth()});
        mainSizes = main->sizes();
        listSizes = list->sizes();
        QCOMPARE(mainSizes.front(), 311);
        auto *table = first.findChild<QTableView *>(u"collections"_s);
        table->horizontalHeader()->resizeSection(int(SheetColumn::Stallion), 211);
        table->sortByColumn(int(SheetColumn::Doses), Qt::AscendingOrder);
    }
    QVERIFY(settings().contains(u"window/geometry"_s));
    QVERIFY(!QSettings(u"Estrivo"_s, u"Estrivo"_s).contains(u"window/geometry"_s));

    RecordsWindow second(m_journal);
    QVERIFY(shown(second));
    QCOMPARE(second.size(), size);
    QCOMPARE(second.findChild<QSplitter *>(u"mainSplitter"_s)->sizes(), mainSizes);
    QCOMPARE(second.findChild<QSplitter *>(u"listSplitter"_s)->sizes(), listSizes);
    auto *table = second.findChild<QTableView *>(u"collections"_s);
    QHeaderView *header = table->horizontalHeader();
    QCOMPARE(header->sectionSize(int(SheetColumn::Stallion)), 211);
    QCOMPARE(header->sortIndicatorSection(), int(SheetColumn::Doses));
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    QTRY_VERIFY(table->model()->rowCount() > 50);
    QList<qint64> ids;
    for (int row = 0; row < 50; ++row)
        ids << table->model()->index(row, 0).data(SheetTableModel::kSheetIdRole).toLongLong();
    QCOMPARE(ids, sortedIds(m_sheets, SheetColumn::Doses, true).mid(0, 50));
    settings().clear(); // the windows of the other tests start as on a first run
}

void TestRecordsWindow::journalLocationIsTestedFirst()
{
    const QString setting = u"journal/location"_s;
    const auto settings = [] {
        return QSettings(u"Estrivo"_s, u"Estrivo"_s);
    };
    QCOMPARE(settings().contains(setting), false);
    QFile notJournal(m_dir.filePath(u"notes.txt"_s));
    QVERIFY(notJournal.open(QIODevice::WriteOnly) && notJournal.write("not a database") > 0);
    notJournal.close();
    const QString other = m_dir.filePath(u"office.sqlite"_s);
    QCOMPARE(fillJournal(other, 3).size(), 3);

    const auto openDialog = [this] {
        child<QAction>(u"journalLocation"_s)->trigger();
        QPointer<JournalDialog> dialog;
        if (!QTest::qWaitFor([&] { return (dialog = m_window->findChild<JournalDialog *>()); }))
            qWarning("no journal dialog");
        return dialog;
    };
    QPointer<JournalDialog> dialog = openDialog();
    QVERIFY(dialog);
    auto *location = dialog->findChild<QLineEdit *>(u"location"_s);
    QCOMPARE(location->text(), m_journal);
    auto *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
    auto *status = dialog->findChild<QLabel *>(u"status"_s);

    // Refused: not a database, or no journal there (the records program makes none).
    location->setText(notJournal.fileName());
    ok->click();
    QTRY_VERIFY(status->text().startsWith(u"Not taken: "_s));
    QVERIFY2(status->text().contains(u"not a database"_s), qPrintable(status->text()));
    const QString missing = m_dir.filePath(u"station/new-journal.sqlite"_s);
    location->setText(missing);
    ok->click();
    QTRY_VERIFY2(status->text().contains(u"No journal at"_s), qPrintable(status->text()));
    QVERIFY(!QFileInfo::exists(m_dir.filePath(u"station"_s)));
    QCOMPARE(m_window->journalLocation(), m_journal);
    QVERIFY(dialog->isVisible());

    // A password typed into an address is masked at once and goes nowhere.
    location->clear();
    QTest::keyClicks(location, u"postgresql://mara:s3cret@lab/estrivo"_s);
    QVERIFY2(!location->text().contains(u"s3cret"_s), qPrintable(location->text()));
    QCOMPARE(dialog->location(), u"postgresql://mara@lab/estrivo"_s);
    QVERIFY(dialog->findChild<QPushButton *>(u"keepPassword"_s)->isVisible());

    // Browsing another journal: shown, said so above the table, the setting untouched.
    location->setText(other);
    QSignalSpy opened(m_window.get(), &RecordsWindow::journalOpened);
    ok->click();
    QVERIFY(opened.wait());
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_window->journalLocation(), other);
    QCOMPARE(settings().contains(setting), false);
    QVERIFY2(m_window->viewingNote().startsWith(
                 u"Viewing %1, not this workstation's journal"_s.arg(other)),
             qPrintable(m_window->viewingNote()));
    QTRY_COMPARE(m_table->model()->rowCount(), 3);

    // Made this workstation's journal only when asked, and confirmed.
    dialog = openDialog();
    QVERIFY(dialog);
    dialog->findChild<QCheckBox *>(u"forWorkstation"_s)->setChecked(true);
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    QMessageBox *confirm = nullptr;
    QTRY_VERIFY((confirm = dialog->findChild<QMessageBox *>(u"confirmWorkstationJournal"_s)));
    confirm->button(QMessageBox::Yes)->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(settings().value(setting).toString(), other);
    QCOMPARE(resolveJournalLocation({}, false).location, other); // as both programs read it
    QTRY_COMPARE(m_window->viewingNote(), QString());

    // Back to the test's own journal for the tests after this one.
    settings().remove(setting);
    m_window->openJournal(m_journal);
    QTRY_COMPARE(m_window->statusBar()->currentMessage(),
                 u"%1 collections"_s.arg(m_sheets.size()));
}

QTEST_MAIN(TestRecordsWindow)
#include "tst_records_window.moc"
