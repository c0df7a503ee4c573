/*
 * Keeps the marks and number sizes of a card's cells in step with the accessibility settings.
 * LateUpdate packs the settings and the state of the cells into one key and calls Refresh only
 * when that key differs from the last one drawn. Refresh then sets each cell's font size and shows
 * the one mark MarkOf picks, if any.
 */
#include "game/round/CardAccess.h"

#include "engine/node/Node.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/net/GameData.h"
#include "game/round/Card.h"
#include "game/round/Cell.h"
#include "game/ui/Access.h"
#include "game/ui/Widgets.h"

namespace quill {
namespace {

struct MarkArt {
    CardAccess::Mark mark;
    const char* name;
    const char* sprite;
    engine::Vec2 at;
};
constexpr MarkArt MARKS[] = {
    {CardAccess::Mark::Daubed, "markDaubed", CardAccess::MARK_DAUBED, {0, 0}},
    {CardAccess::Mark::Called, "markCalled", CardAccess::MARK_CALLED, {22, 22}},
    {CardAccess::Mark::Wrong, "markWrong", CardAccess::MARK_WRONG, {-22, 22}},
};

// Finds a mark by its node name or, when make is set, creates it. Hiding a mark that was never
// made gives nullptr, so cells without marks get no extra nodes.
engine::Node* MarkNode(Cell& cell, const MarkArt& art, bool make) {
    engine::Node& root = cell.GetNode();
    if (engine::Node* n = root.Find(art.name)) return n;
    if (!make) return nullptr;
    engine::Node* n = root.CreateChild(art.name);
    auto* image = n->AddComponent<engine::Image>();
    image->raycastTarget = false;  // a tap on the mark is a tap on the cell
    SetSprite(n, art.sprite, true);
    n->SetPosition(art.at);
    // Over the daub and the number, under the centre picture and the hint.
    if (cell.imgCenter) n->SetSiblingIndex(cell.imgCenter->SiblingIndex());
    return n;
}

}  // namespace

CardAccess::Mark CardAccess::MarkOf(int index) const {
    const Cell* cell = card ? card->GetCell(index) : nullptr;
    // The centre and free daubs need no call, so they are left unmarked.
    if (!cell || cell->IsCenter() || cell->IsFreeDaub()) return Mark::None;
    const bool called = cell->IsValidNumber();
    if (cell->IsDaub()) return called ? Mark::Daubed : Mark::Wrong;
    // The tick goes where the card hints at called numbers.
    return called && Card::InHintRoom() ? Mark::Called : Mark::None;
}

void CardAccess::LateUpdate(double) {
    if (!card || card->CellCount() == 0) return;
    const bool colorSafe = access::ColorSafe();
    const bool large = access::LargeNumbers();
    // Daubs, free daubs and calls are all that move the marks.
    std::uint64_t key = (colorSafe ? 1u : 0u) | (large ? 2u : 0u);
    // The count sits from bit 2 up; 75 calls need seven bits, which ends at bit 8, below the cell
    // bits.
    key |= static_cast<std::uint64_t>(GameData::Instance().calledNumbers.size()) << 2;
    for (int i = 0; i < card->CellCount(); ++i) {
        const Cell* cell = card->GetCell(i);
        // Each cell has two bits: daubing cell 3 flips bits 13 and 39, while a free daub there
        // flips only 13, so the two states differ.
        if (cell->IsDaub() || cell->IsFreeDaub()) key ^= std::uint64_t{1} << (i + 10);
        if (cell->IsDaub()) key ^= std::uint64_t{1} << (i + 36);
    }
    if (key == _drawnKey) return;
    _drawnKey = key;
    Refresh(colorSafe, large);
}

void CardAccess::Refresh(bool colorSafe, bool large) {
    const int count = card->CellCount();
    if (_baseSizes.size() != static_cast<std::size_t>(count)) _baseSizes.assign(count, 0);
    for (int i = 0; i < count; ++i) {
        Cell& cell = *card->GetCell(i);
        if (auto* text = cell.txtNumber ? cell.txtNumber->GetComponent<engine::Text>() : nullptr) {
            // Zero means not measured yet. The first size is kept and scaling starts from it, so
            // 30 goes to 39 and back to 30 instead of growing with each refresh.
            if (_baseSizes[i] == 0) _baseSizes[i] = text->FontSize();
            text->SetFontSize(large ? _baseSizes[i] * LARGE_NUMBER_SCALE : _baseSizes[i]);
        }
        const Mark mark = colorSafe ? MarkOf(i) : Mark::None;
        // All the marks are visited, so the one shown before is switched off when the state
        // changes.
        for (const MarkArt& art : MARKS) {
            const bool shown = mark == art.mark;
            if (engine::Node* n = MarkNode(cell, art, shown)) n->SetActive(shown);
        }
    }
}

}  // namespace quill
