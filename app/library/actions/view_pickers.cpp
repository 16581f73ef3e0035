/*
 * Shows a sheet of labels and maps the answer back to a value. pickGridColumns and pickSortOrder
 * supply values and a label function to pickOne, which builds the labels, finds the marked entry
 * and calls pickIndex. Because only an index travels through the sheet, labels and values must
 * keep the same order.
 */
#include "app/library/actions/view_pickers.h"

#include "app/l10n/app_strings.h"
#include "app/library/actions/library_dialogs.h"
#include "app/library/library_logging.h"
#include "app/library/library_sort_order_label.h"
#include "app/look/glass_sheet.h"

#include <QPointer>
#include <QVariantMap>

#include <exception>

QCoro::Task<std::optional<int>> pickIndex(QObject* context, QStringList labels, int current) {
    QPointer<QObject> screen(context);
    const int count = static_cast<int>(labels.size());
    QVariantMap properties{{QStringLiteral("labels"), labels},
                           {QStringLiteral("current"), current}};
    GlassSheetOptions options;
    options.isScrollControlled = true;
    options.maxHeightFraction = 0.7;
    QVariant answer;
    // When the sheet cannot be shown, the answer stays an invalid QVariant and falls into the same
    // "none" result as a dismissal.
    try {
        auto showing = showGlassSheet(library_dialogs::contentUrl(QStringLiteral("PickOneSheet")),
                                      std::move(properties), options);
        answer = co_await showing;
    } catch (const std::exception& error) {
        qCWarning(lcLibrary) << "a picker could not be shown:" << error.what();
    }
    bool isNumber = false;
    const int index = answer.toInt(&isNumber);
    // An invalid answer converts to 0, which would look like the first entry, so validity is
    // tested as well as the range. The range check also protects pickOne, which uses the index
    // unchecked: with four labels, 0 to 3 pass and 4 gives none.
    if (!screen || !answer.isValid() || !isNumber || index < 0 || index >= count) {
        co_return std::nullopt;
    }
    co_return index;
}

QCoro::Task<std::optional<int>> pickGridColumns(QObject* context, int current) {
    const AppStrings* texts = &AppStrings::of(context);
    // With current 3 the entry at index 2 is marked; choosing index 1 then answers 2 columns. A
    // current value outside the list, such as 5, marks nothing.
    auto picking = pickOne<int>(context, current,
                                [texts](const int& columns) {
                                    return columns == 0 ? texts->gridColumnsAutomatic()
                                                        : QString::number(columns);
                                },
                                {0, 2, 3, 4});
    co_return co_await picking;
}

QCoro::Task<std::optional<LibrarySortOrder>> pickSortOrder(QObject* context,
                                                           LibrarySortOrder current) {
    const AppStrings* texts = &AppStrings::of(context);
    auto picking = pickOne<LibrarySortOrder>(
        context, current,
        [texts](const LibrarySortOrder& order) {
            return LibrarySortOrderLabel::label(order, *texts);
        },
        QList<LibrarySortOrder>(LibrarySortOrderLabel::all().cbegin(),
                                LibrarySortOrderLabel::all().cend()));
    co_return co_await picking;
}
