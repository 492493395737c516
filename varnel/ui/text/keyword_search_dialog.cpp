/*
 * Builds a modal dialog that lists keywords with tick boxes beside a line for extra words, and
 * hands each assembled query to a callback. The constructor only stores its inputs; the widgets
 * live for one DoModal call, so ticks and typed words are not kept for the next. Inside that call
 * small lambdas share the widgets: one gathers the ticked texts, and both the search button's
 * enabled state and the query are worked out from it. Searching leaves the dialog running, so the
 * callback may be called several times or not at all.
 */
#include "ui/text/keyword_search_dialog.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnel::text {
namespace {

// Control ids of the dialog, kept as object names.
constexpr int kSearchId = 1789;
constexpr int kTickAllId = 1790;
constexpr int kUntickAllId = 1791;
constexpr int kKeywordListId = 1788;
constexpr int kOwnWordsId = 1792;
// The keywords ticked when the dialog opens: the best ranked.
constexpr int kTickedAtFirst = 5;
// Characters the box for the user's own words takes.
constexpr int kOwnWordsLimit = 256;

// The id in decimal, so 1789 becomes "1789"; findChild can look a control up by it.
QString idName(int id) { return QString::number(id); }

}  // namespace

// The parent is kept as a plain pointer and not owned, so it must still exist when DoModal runs.
CKeywordWebSearch::CKeywordWebSearch(std::vector<std::u16string> keywords,
                                     std::function<void(const std::u16string&)> search, QWidget* parent)
    : keywords_(std::move(keywords)), search_(std::move(search)), parent_(parent) {}

void CKeywordWebSearch::DoModal() {
    QDialog dialog(parent_);
    dialog.setWindowTitle(QStringLiteral("キーワードWeb検索"));
    auto* list = new QListWidget(&dialog);
    list->setObjectName(idName(kKeywordListId));
    for (std::size_t i = 0; i < keywords_.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdU16String(keywords_[i]), list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Indexes 0 to 4 start ticked; with only three keywords all three do.
        item->setCheckState(static_cast<int>(i) < kTickedAtFirst ? Qt::Checked : Qt::Unchecked);
    }
    auto* ownWords = new QLineEdit(&dialog);
    ownWords->setObjectName(idName(kOwnWordsId));
    ownWords->setMaxLength(kOwnWordsLimit);
    auto* listLabel = new QLabel(QStringLiteral("キーワード(&K):"), &dialog);
    listLabel->setBuddy(list);
    auto* ownLabel = new QLabel(QStringLiteral("追加キーワード(&O):"), &dialog);
    // The buddy makes the label's & shortcut work: Alt+O moves the focus to the box.
    ownLabel->setBuddy(ownWords);

    auto* searchButton = new QPushButton(QStringLiteral("Web検索(&W)"), &dialog);
    auto* tickAll = new QPushButton(QStringLiteral("全選択(&A)"), &dialog);
    auto* untickAll = new QPushButton(QStringLiteral("全選択解除(&C)"), &dialog);
    auto* close = new QPushButton(QStringLiteral("閉じる"), &dialog);
    searchButton->setObjectName(idName(kSearchId));
    tickAll->setObjectName(idName(kTickAllId));
    untickAll->setObjectName(idName(kUntickAllId));
    searchButton->setDefault(true);
    // Push buttons in a dialog are auto-default, so a focused one would take Enter from the search
    // button.
    for (QPushButton* button : {tickAll, untickAll, close}) button->setAutoDefault(false);

    const auto ticked = [list] {
        std::vector<QString> out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked) out.push_back(list->item(i)->text());
        return out;
    };
    const auto updateSearchButton = [=] { searchButton->setEnabled(!ticked().empty() || !ownWords->text().isEmpty()); };
    const auto tickEvery = [=](Qt::CheckState state) {
        // Each state that really changes also emits itemChanged, which runs updateSearchButton
        // too.
        for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(state);
        updateSearchButton();
    };
    QObject::connect(list, &QListWidget::itemChanged, &dialog, updateSearchButton);
    QObject::connect(ownWords, &QLineEdit::textChanged, &dialog, updateSearchButton);
    QObject::connect(tickAll, &QPushButton::clicked, &dialog, [=] { tickEvery(Qt::Checked); });
    QObject::connect(untickAll, &QPushButton::clicked, &dialog, [=] { tickEvery(Qt::Unchecked); });
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(searchButton, &QPushButton::clicked, &dialog, [=, this] {
        QString query;
        for (const QString& keyword : ticked()) query += keyword + QLatin1Char(' ');
        // Ticked "a" and "b" with "c " in the box give "a b c "; with an empty box, "a b ". The
        // trim below drops the trailing space in both cases.
        query += ownWords->text();
        while (!query.isEmpty() && query.back().isSpace()) query.chop(1);
        search_(query.toStdU16String());
    });

    auto* layout = new QGridLayout(&dialog);
    layout->addWidget(listLabel, 0, 0);
    layout->addWidget(list, 1, 0);
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {searchButton, tickAll, untickAll}) side->addWidget(button);
    side->addStretch();
    side->addWidget(close);
    // Spans rows 1 to 3, beside the list, the second label and the box; the grid takes ownership
    // of the side layout.
    layout->addLayout(side, 1, 1, 3, 1);
    layout->addWidget(ownLabel, 2, 0);
    layout->addWidget(ownWords, 3, 0);
    dialog.exec();
}

}  // namespace varnel::text
