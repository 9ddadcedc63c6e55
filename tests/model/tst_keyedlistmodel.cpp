/*
 * Puts a small two-role model through its three ways of taking rows: a whole list matched by id,
 * edits to the rows where they stand, and a list taken place by place. Each case is written as
 * short text, which items() turns into rows and shown() writes back from the model's roles, so a
 * result compares with its table cell as a string. The table tests fill the model first and attach
 * their spies after, so the first fill is not counted. Persistent indexes and the rows followed
 * from the signals then show whether a view would have kept up.
 */
#include "KeyedListModel.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace qm;

namespace {

struct Item {
    QString id;
    int value = 0;
};

class ItemListModel final : public RecordListModel<Item> {
public:
    ItemListModel()
        : RecordListModel<Item>([](const Item &i) { return i.id; },
                                {{"id", [](const Item &i) { return QVariant(i.id); }},
                                 {"value", [](const Item &i) { return QVariant(i.value); }}},
                                nullptr)
    {
    }
};

// "a b c" → items a, b, c; "a=2" gives the item the value 2 (default 0).
QList<Item> items(const QString &rows)
{
    QList<Item> out;
    // Skipping empty parts makes an empty text an empty list. Without it "" would split into one
    // empty word and give a row with an empty id, which would upset cases such as "empty to full".
    for (const QString &word : rows.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList idValue = word.split(QLatin1Char('='));
        out.append(Item{idValue.first(), idValue.size() > 1 ? idValue.at(1).toInt() : 0});
    }
    return out;
}

// Reads the ids through idAt(), where shown() goes through the data roles; the two together show
// that keys and row contents have not drifted apart.
QStringList ids(const ItemListModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.idAt(row);
    return out;
}

QString shown(const ItemListModel &model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row);
        const int value = at.data(model.roleFor("value")).toInt();
        out << (value ? at.data(model.roleFor("id")).toString() + QLatin1Char('=') + QString::number(value)
                      : at.data(model.roleFor("id")).toString());
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class KeyedListModelTest : public QObject {
    Q_OBJECT

private slots:
    void updatesRowsInPlace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("resets");
        QTest::addColumn<int>("insertions"); // rowsInserted signals (runs of neighbours)
        QTest::addColumn<int>("removals");

        QTest::newRow("nothing changes") << "a b c" << "a b c" << false << 0 << 0;
        QTest::newRow("a value changes") << "a b c" << "a b=3 c" << false << 0 << 0;
        QTest::newRow("insert at the start") << "b c" << "a b c" << false << 1 << 0;
        QTest::newRow("insert in the middle") << "a c" << "a b c" << false << 1 << 0;
        QTest::newRow("insert at the end") << "a b" << "a b c" << false << 1 << 0;
        // Three runs come in: a before b, c1 with c2 between b and d, and e at the end. Neighbours
        // share one signal, so four new rows make three insertions.
        QTest::newRow("insert two runs") << "b d" << "a b c1 c2 d e" << false << 3 << 0;
        QTest::newRow("remove the first") << "a b c" << "b c" << false << 0 << 1;
        QTest::newRow("remove the last") << "a b c" << "a b" << false << 0 << 1;
        QTest::newRow("remove two runs") << "a b c d e f" << "c f" << false << 0 << 2;
        QTest::newRow("remove and insert with a change") << "a b c d" << "a x=1 c=5 d y" << false << 2 << 1;
        // b, d and f leave one by one, as kept rows stand between them; x, the pair y z, and w
        // come in, which makes three of each.
        QTest::newRow("scattered removals and insertions")
            << "a b c d e f g" << "x a c y z e g w" << false << 3 << 3;
        QTest::newRow("insert and remove at both ends") << "a b c d" << "x b c y" << false << 2 << 2;
        QTest::newRow("insert at both ends") << "b c" << "a b c d" << false << 2 << 0;
        QTest::newRow("remove at both ends") << "a b c d" << "b c" << false << 0 << 2;
        QTest::newRow("fewer rows, one new") << "a b c d" << "b x" << false << 1 << 2;
        QTest::newRow("more rows, one gone") << "a b" << "x b y z" << false << 2 << 1;
        // No id is kept, yet this is no reset: the old rows leave as one run and the new ones come
        // as one.
        QTest::newRow("everything replaced") << "a b" << "x y z" << false << 1 << 1;
        QTest::newRow("everything replaced by fewer") << "a b c" << "x" << false << 1 << 1;
        QTest::newRow("empty to full") << "" << "a b" << false << 1 << 0;
        QTest::newRow("full to empty") << "a b" << "" << false << 0 << 1;
        // The kept ids stand in another order than before, which the model answers with a reset
        // and not with row signals. The same goes for the swaps below that also gain or lose a
        // row.
        QTest::newRow("kept rows swap") << "a b c" << "a c b" << true << 0 << 0;
        QTest::newRow("swap with an insert") << "a b" << "b x a" << true << 0 << 0;
        QTest::newRow("kept rows swap among fewer") << "a b c d" << "c a" << true << 0 << 0;
        QTest::newRow("kept rows swap among more") << "a b" << "b a c" << true << 0 << 0;
        // An id that occurs twice cannot tell two rows apart, so a repeat in the new list or, as
        // in the next case, in the old one means a reset.
        QTest::newRow("repeated new id") << "a b" << "a b b" << true << 0 << 0;
        QTest::newRow("repeated old id") << "a b b" << "a b" << true << 0 << 0;
    }

    void updatesRowsInPlace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, resets);
        QFETCH(int, insertions);
        QFETCH(int, removals);

        ItemListModel model;
        // Checks the model's signals and indexes against Qt's own rules while the test runs, and
        // reports a breach as a test failure. It is attached before the first rows so that it sees
        // every change.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(items(before));
        QCOMPARE(shown(model), before);

        // Every row that stays must still be found by the index a view holds on it.
        QList<QPersistentModelIndex> held;
        for (int row = 0; row < model.rowCount(); ++row)
            held.append(QPersistentModelIndex(model.index(row)));
        QSignalSpy resetSpy(&model, &QAbstractItemModel::modelReset);
        QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy countSpy(&model, &KeyedListModel::countChanged);
        const int resetsBefore = model.resetCount();
        // Said once rows came or went, with every row signal sent: the rows
        // then are the final ones.
        QStringList settledOn;
        QSignalSpy settledSpy(&model, &KeyedListModel::rowsSettled);
        // Said once before the first row came or went, the rows then still
        // the old ones, and never after a row signal.
        QStringList unsettledOn;
        QSignalSpy unsettledSpy(&model, &KeyedListModel::rowsUnsettled);

        // Follow the signals as a view does: at every step the rows it holds
        // must be the model's rows.
        const QStringList idsBefore = ids(model);
        QStringList followed = idsBefore;
        // Gathered here and checked after the update: a QCOMPARE inside a lambda would leave only
        // the lambda, and the test would run on.
        bool inStep = true;
        bool rowsMoved = false;
        // The lambdas capture locals by reference while their context object is the test itself,
        // which outlives those locals. Keeping the connections lets them be cut right after the
        // update.
        const auto connections = {
            connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, this, [&] { rowsMoved = true; }),
            connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&] { rowsMoved = true; }),
            connect(&model, &KeyedListModel::rowsUnsettled, this, [&] {
                unsettledOn = followed;
                inStep = inStep && !rowsMoved && followed == ids(model);
            }),
            connect(&model, &QAbstractItemModel::rowsInserted, this,
                    [&](const QModelIndex &, int first, int last) {
                        // Going upwards puts each row at its final place: with first 2 and last 3,
                        // the row for 2 goes in before 3 is used. The ids are read from the model,
                        // which must already hold the new rows when it signals.
                        for (int row = first; row <= last; ++row)
                            followed.insert(row, model.idAt(row));
                        inStep = inStep && followed == ids(model);
                    }),
            connect(&model, &QAbstractItemModel::rowsRemoved, this,
                    [&](const QModelIndex &, int first, int last) {
                        followed.remove(first, last - first + 1);
                        // Compared after each signal and not only at the end, so a model that
                        // changed all its rows first and signalled afterwards would fail when
                        // there are several runs.
                        inStep = inStep && followed == ids(model);
                    }),
            connect(&model, &QAbstractItemModel::modelReset, this, [&] { followed = ids(model); }),
            connect(&model, &KeyedListModel::rowsSettled, this, [&] { settledOn = followed; }),
        };

        model.setRows(items(after));
        for (const QMetaObject::Connection &connection : connections)
            disconnect(connection);

        QVERIFY(inStep);
        QCOMPARE(followed.join(QLatin1Char(' ')), ids(model).join(QLatin1Char(' ')));
        QCOMPARE(shown(model), after);
        QCOMPARE(resetSpy.size(), resets ? 1 : 0);
        QCOMPARE(model.resetCount() - resetsBefore, resets ? 1 : 0);
        QCOMPARE(insertSpy.size(), insertions);
        QCOMPARE(removeSpy.size(), removals);
        // The count is announced for a different total only: "a b c d" to "x b c y" removes two
        // rows and inserts two, stays at four and says nothing. A reset follows the same rule, so
        // "a b c" to "a c b" is silent and "a b" to "b x a" is not.
        QCOMPARE(countSpy.size(), items(before).size() == items(after).size() ? 0 : 1);
        // A reset settles the rows too, though it sends no rowsUnsettled; a mere change of value
        // sends neither.
        QCOMPARE(settledSpy.size(), resets || insertions || removals ? 1 : 0);
        if (!settledSpy.isEmpty())
            QCOMPARE(settledOn, ids(model));
        QCOMPARE(unsettledSpy.size(), !resets && (insertions || removals) ? 1 : 0);
        if (!unsettledSpy.isEmpty())
            QCOMPARE(unsettledOn, idsBefore);
        // A reset invalidates the persistent indexes, and with repeated ids an id would not name
        // one row, so the rest holds for the other cases only.
        if (resets)
            return;
        const QList<Item> was = items(before);
        for (qsizetype i = 0; i < held.size(); ++i) {
            // Negative when the id is gone. In "a b c d" to "b x" the index on b must end at row
            // 0, and those on a, c and d must be invalid.
            const int now = model.indexOf(was.at(i).id);
            QCOMPARE(held.at(i).isValid(), now >= 0);
            if (now >= 0)
                QCOMPARE(held.at(i).row(), now);
        }
    }

    // A search typed and taken back again and again, as the window does it:
    // rows leave and come back without a reset; a repeated id still resets.
    void searchTypedAndTakenBack()
    {
        ItemListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString all = QStringLiteral("a b c d e");
        model.setRows(items(all));
        // d is in every step, so this one index has to stay valid throughout the loop; its row
        // goes 3, 1, 3, 0, 3, 0, 3.
        const QPersistentModelIndex d(model.index(3));
        const int resets = model.resetCount();
        for (const QString &step : {QStringLiteral("b d"), all, QStringLiteral("d"), all, QStringLiteral("d e=1"), all}) {
            model.setRows(items(step));
            QCOMPARE(shown(model), step);
            QCOMPARE(model.resetCount(), resets);
            QCOMPARE(d.row(), model.indexOf(QStringLiteral("d")));
        }
        // The second e forces a reset. Going back needs another, because now the old list is the
        // one with the repeat, hence resets + 2.
        model.setRows(items(QStringLiteral("a b c d e e")));
        QCOMPARE(model.resetCount(), resets + 1);
        model.setRows(items(all));
        QCOMPARE(shown(model), all);
        QCOMPARE(model.resetCount(), resets + 2);
    }

    // Rows edited where they stand: a changed row announces its changed
    // roles, leaving rows are removed in runs, and the rows and ids kept are
    // those a whole new list would leave.
    void editsRowsWhereTheyStand_data()
    {
        QTest::addColumn<QString>("before");
        // "b=2": b takes the value 2; "-c": c leaves; "a=0" on an a of 0 changes nothing.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("removals");
        QTest::addColumn<int>("changes");

        QTest::newRow("nothing") << "a b c" << "" << "a b c" << 0 << 0;
        QTest::newRow("a value") << "a b c" << "b=2" << "a b=2 c" << 0 << 1;
        // The edit reports both rows as changed, but their new content equals the old, so the
        // model must send no dataChanged.
        QTest::newRow("an equal value") << "a b=2 c" << "b=2 a=0" << "a b=2 c" << 0 << 0;
        QTest::newRow("the first leaves") << "a b c" << "-a" << "b c" << 1 << 0;
        QTest::newRow("the last leaves") << "a b c" << "-c" << "a b" << 1 << 0;
        QTest::newRow("a run and a single") << "a b c d e f" << "-b -c -e" << "a d f" << 2 << 0;
        QTest::newRow("all leave") << "a b c" << "-a -b -c" << "" << 1 << 0;
        // d is at row 3 before the edit and at row 2 once b has gone; its new value has to arrive
        // all the same.
        QTest::newRow("changes and leaves") << "a b c d" << "a=1 -b d=4" << "a=1 c d=4" << 1 << 2;
    }

    void editsRowsWhereTheyStand()
    {
        QFETCH(QString, before);
        QFETCH(QString, edit);
        QFETCH(QString, after);
        QFETCH(int, removals);
        QFETCH(int, changes);

        ItemListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(items(before));
        QHash<QString, std::optional<int>> edits;
        for (const QString &word : edit.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word.startsWith(QLatin1Char('-')))
                edits.insert(word.mid(1), std::nullopt);
            else
                edits.insert(word.section(QLatin1Char('='), 0, 0), word.section(QLatin1Char('='), 1).toInt());
        }
        QList<QPersistentModelIndex> held;
        for (int row = 0; row < model.rowCount(); ++row)
            held.append(QPersistentModelIndex(model.index(row)));
        QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy settledSpy(&model, &KeyedListModel::rowsSettled);
        QSignalSpy countSpy(&model, &KeyedListModel::countChanged);
        const int resets = model.resetCount();
        // Said before the first row leaves, with every row still there.
        QList<int> unsettledAt;
        connect(&model, &KeyedListModel::rowsUnsettled, this, [&] { unsettledAt.append(model.rowCount()); });
        const int countBefore = model.rowCount();

        using Fate = KeyedListModel::RowFate;
        model.editRows([&](const Item &item, Item &changed) {
            const auto found = edits.constFind(item.id);
            if (found == edits.cend())
                return Fate::kept;
            // This asks whether the optional holds a number, not whether the number is 0; "a=0"
            // goes on and is reported as changed.
            if (!*found)
                return Fate::dropped;
            changed = Item{item.id, **found};
            return Fate::changed;
        });

        QCOMPARE(shown(model), after);
        QCOMPARE(model.resetCount(), resets);
        QCOMPARE(removeSpy.size(), removals);
        QCOMPARE(changeSpy.size(), changes);
        // Argument 2 of dataChanged is the list of roles. It holds value alone, as the id stays
        // the same.
        for (const QList<QVariant> &change : std::as_const(changeSpy))
            QCOMPARE(change.at(2).value<QList<int>>(), QList<int>{model.roleFor("value")});
        QCOMPARE(settledSpy.size(), removals ? 1 : 0);
        QCOMPARE(unsettledAt, removals ? QList<int>{countBefore} : QList<int>());
        QCOMPARE(countSpy.size(), removals ? 1 : 0);
        const QList<Item> was = items(before);
        for (qsizetype i = 0; i < held.size(); ++i) {
            QCOMPARE(held.at(i).isValid(), model.indexOf(was.at(i).id) >= 0);
            if (held.at(i).isValid())
                QCOMPARE(held.at(i).row(), model.indexOf(was.at(i).id));
        }
        // The ids kept are the rows' own: the same list set whole changes nothing.
        model.setRows(items(after));
        QCOMPARE(removeSpy.size(), removals);
        QCOMPARE(changeSpy.size(), changes);
        QCOMPARE(model.resetCount(), resets);
    }

    // Another list taken place by place: the rows at common places change
    // there (announcing the roles that differ), the rest come or go at the
    // end; no reset, and afterwards every id is found where it stands and
    // the list updates by id as ever.
    void takesAnotherListPlaceByPlace_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("changes"); // dataChanged signals
        QTest::addColumn<int>("insertions");
        QTest::addColumn<int>("removals");

        QTest::newRow("as many rows") << "a b c" << "x y=1 z" << 3 << 0 << 0;
        QTest::newRow("more rows") << "a b" << "x y z w" << 2 << 1 << 0;
        QTest::newRow("fewer rows") << "a b c d" << "x=2" << 1 << 0 << 1;
        QTest::newRow("from none") << "" << "x y" << 0 << 1 << 0;
        QTest::newRow("to none") << "a b" << "" << 0 << 0 << 1;
        QTest::newRow("the same rows") << "a b=1" << "a b=1" << 0 << 0 << 0;
        // By place, a becomes b, b becomes c and the third row goes. Matched by id this would be a
        // single removal at the start, with no change at all.
        QTest::newRow("the same rows shifted") << "a b c" << "b c" << 2 << 0 << 1;
        QTest::newRow("a repeated id") << "a b" << "x x y" << 2 << 1 << 0;
    }

    void takesAnotherListPlaceByPlace()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, changes);
        QFETCH(int, insertions);
        QFETCH(int, removals);

        ItemListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(items(before));
        QSignalSpy changeSpy(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy insertSpy(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removeSpy(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy countSpy(&model, &KeyedListModel::countChanged);
        QSignalSpy settledSpy(&model, &KeyedListModel::rowsSettled);
        // A view reading a changed row sees its new id already.
        bool idsInStep = true;
        // The slot takes just the first index of the signal, which is enough while each signal
        // covers one row, as the counts in the table expect.
        connect(&model, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex &at) {
            idsInStep = idsInStep && model.idAt(at.row()) == at.data(model.roleFor("id")).toString();
        });
        const int resets = model.resetCount();

        model.setRowsByPlace(items(after));

        QCOMPARE(shown(model), after);
        QVERIFY(idsInStep);
        QCOMPARE(model.resetCount(), resets);
        QCOMPARE(changeSpy.size(), changes);
        QCOMPARE(insertSpy.size(), insertions);
        QCOMPARE(removeSpy.size(), removals);
        const bool cameOrWent = insertions || removals;
        QCOMPARE(countSpy.size(), cameOrWent ? 1 : 0);
        QCOMPARE(settledSpy.size(), cameOrWent ? 1 : 0);
        const QList<Item> now = items(after);
        for (qsizetype row = 0; row < now.size(); ++row)
            QCOMPARE(model.idAt(int(row)), now.at(row).id);
        // Only the last id is looked up, since an id that occurs twice, such as x in "x x y", has
        // no single row to be found at.
        if (!now.isEmpty())
            QCOMPARE(model.indexOf(now.constLast().id), int(now.size() - 1));

        // Followed by id from there: a row leaves without a reset, unless an
        // id repeats.
        QStringList fewer = ids(model);
        // Worked out before the first row is taken off: "x x y" becomes "x y", which has no
        // repeat, but the model still holds both x rows and so has to reset.
        const bool repeats = QSet<QString>(fewer.cbegin(), fewer.cend()).size() != fewer.size();
        if (!fewer.isEmpty())
            fewer.removeFirst();
        model.setRows(items(fewer.join(QLatin1Char(' '))));
        QCOMPARE(ids(model), fewer);
        QCOMPARE(model.resetCount(), resets + (repeats ? 1 : 0));
    }

    // A kept row announces only what changed, once, after the rows moved.
    void changedRolesOfKeptRows()
    {
        ItemListModel model;
        model.setRows(items("a b=1 c"));
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        model.setRows(items("x b=2 c"));
        QCOMPARE(changes.size(), 1);
        // b is at row 1 before and after. A change announced between a's leaving and x's coming
        // would carry row 0 here.
        QCOMPARE(changes.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changes.first().at(2).value<QList<int>>(), QList<int>{model.roleFor("value")});
    }
};

// Sets up a core application only, so no display is needed. The .moc below is included because the
// Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(KeyedListModelTest)
#include "tst_keyedlistmodel.moc"
