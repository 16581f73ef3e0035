// The row model of the DLNA page: what a new list tells the view (nothing, rows inserted after
// the old ones, or a reset) and the roles it answers.

#include "app/network/variant_row_model.h"

#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;

// Rows differ in their title alone, so two calls with the same title give equal rows. That is what
// lets the model find an unchanged list.
QVariant row(const QString& title) {
    return QVariantMap{{u"title"_s, title}, {u"downloadable"_s, true}};
}

TEST(VariantRowModel, ANewListTellsTheViewOnlyWhatChanged) {
    const QVariant a = row(u"a"_s);
    const QVariant b = row(u"b"_s);
    const QVariant c = row(u"c"_s);
    enum Told { Nothing, Inserted, Reset };
    // Told is the one signal that going from before to after must cause; the other must stay
    // silent.
    const struct Case {
        const char* what;
        QVariantList before;
        QVariantList after;
        Told told;
    } cases[] = {
        {"the same rows", {a, b}, {a, b}, Nothing},
        {"rows added after the old ones", {a}, {a, b, c}, Inserted},
        {"rows into an empty model", {}, {a, b}, Inserted},
        {"fewer rows", {a, b, c}, {a, b}, Reset},
        {"rows in another order", {a, b}, {b, a}, Reset},
        {"a row changed", {a, b}, {a, row(u"b2"_s)}, Reset},
        {"no rows left", {a}, {}, Reset},
    };
    for (const Case& test : cases) {
        VariantRowModel model({"title", "downloadable"});
        // The spies are attached after this call, so the signals of the first filling are not
        // counted.
        model.setRows(test.before);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setRows(test.after);
        EXPECT_EQ(inserted.count(), test.told == Inserted ? 1 : 0) << test.what;
        EXPECT_EQ(reset.count(), test.told == Reset ? 1 : 0) << test.what;
        if (test.told == Inserted) {
            // rowsInserted carries the parent, the first and the last new row. Going from {a} to
            // {a, b, c} gives first 1 and last 2, which are the old size and the new size less
            // one.
            EXPECT_EQ(inserted[0][1].toInt(), test.before.size()) << test.what;
            EXPECT_EQ(inserted[0][2].toInt(), test.after.size() - 1) << test.what;
        }
        // Whatever was signalled, the model must end up holding the new list.
        EXPECT_EQ(model.rowCount(), test.after.size()) << test.what;
        EXPECT_EQ(model.rows(), test.after) << test.what;
    }
}

TEST(VariantRowModel, EachNameIsARoleAnsweredFromTheRowsMap) {
    VariantRowModel model({"title", "downloadable", "art"});
    model.setRows({row(u"Clip"_s)});
    const QHash<int, QByteArray> roles = model.roleNames();
    ASSERT_EQ(roles.size(), 3);
    // The role numbers are the model's own affair, so the test looks each one up by its name.
    const int title = roles.key("title");
    const int downloadable = roles.key("downloadable");
    const int art = roles.key("art");
    const QModelIndex first = model.index(0);
    EXPECT_EQ(model.data(first, title).toString(), u"Clip"_s);
    EXPECT_TRUE(model.data(first, downloadable).toBool());
    EXPECT_FALSE(model.data(first, art).isValid()) << "a name the row lacks";
    // Views ask for the standard roles too, and these must give an invalid value, not some row
    // field.
    EXPECT_FALSE(model.data(first, Qt::DisplayRole).isValid()) << "not one of the names";
    EXPECT_FALSE(model.data(model.index(1), title).isValid()) << "past the last row";
}

} // namespace
