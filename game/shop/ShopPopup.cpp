/*
 * Builds and runs the shop popup with its four tabs of packs, the strip of power item counters,
 * the bundle banner and the popups shown when coins, tickets or keys run out. Open registers the
 * templates if needed and picks a tab; the builder lays the pages out from GameData, and Start
 * then sets up the bubble field, the counters and the banner. After a purchase, ShowItemBubble
 * floats a bubble for each item gained towards its counter and afterwards counts the numbers up.
 * Bubbles share the shop's BubbleField, which the shop steps and they only read from and push
 * into. Timed effects run as routines.
 */
#include "game/shop/ShopPopup.h"

#include <algorithm>

#include "common/util/Random.h"
#include "common/util/TarnMisc.h"
#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/node/Node.h"
#include "engine/node/Templates.h"
#include "engine/node/World.h"
#include "engine/routine/Waits.h"
#include "engine/tween/NodeTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "game/net/GameData.h"
#include "game/net/Indicator.h"
#include "game/shell/PrefabPool.h"
#include "game/shell/picture/TarnPicture.h"
#include "game/shell/startup/Localization.h"
#include "game/shell/topbar/UserDisplay.h"
#include "game/shop/ShopElement.h"
#include "game/ui/PopupParts.h"
#include "game/ui/TarnAnimation.h"

namespace quill {

namespace {

using engine::Node;
using engine::Vec2;

constexpr Vec2 PANEL_SIZE{940, 560};
constexpr float PAGE_WIDTH = 860;
constexpr float ITEM_ROW_Y = -218;
// Just above the counters, its point at the one explained.
constexpr float DESC_Y = ITEM_ROW_Y + 92;
// Positions along the panel, not the strip. The strip's centre is at x = 68, so its children
// subtract 68, and icons add 20: the first icon is at -170 - 68 + 20 = -218 in the strip, which is
// -150 on the panel. CounterPosition and OnClickMyItem rely on the same offsets.
constexpr float ITEM_X[ShopPopup::ITEM_KINDS] = {-170, -75, 20, 115, 210, 305};
// Item numbers run from 1 to ITEM_KINDS in this order. OwnedCount, ItemDescription and the counts
// in CoShowItemBubble follow it too, so a change of order has to be made in all of them.
constexpr const char* ITEM_ICON[ShopPopup::ITEM_KINDS] = {
    "gameItemCoin",       "gameItemChest", "gameItemDaubSingle",
    "gameItemDaubDouble", "gameItemBomb",  "gameItemInstant"};
// Index t here and in TAB_TYPE belongs to the Tab value t + 1, so both arrays and the enum must
// keep one order.
constexpr const char* TAB_TERM[4] = {"Shop_TabCoin", "Shop_TabTicket", "Shop_TabPower",
                                     "Shop_TabKey"};
// The bundle banner covers the left end of the counters' strip.
constexpr Vec2 BANNER_AT{-300, ITEM_ROW_Y};
constexpr Vec2 BANNER_SIZE{248, 62};
constexpr ShopProductType TAB_TYPE[4] = {ShopProductType::Coin, ShopProductType::Ticket,
                                         ShopProductType::Power, ShopProductType::Key};

// Takes the item number from 1, not an array index; a number out of range counts as none owned.
int OwnedCount(const UserModel& user, int index) {
    switch (index) {
        case 1:
            return user.itemCoin;
        case 2:
            return user.itemChest;
        case 3:
            return user.itemSingleDaub;
        case 4:
            return user.itemDoubleDaub;
        case 5:
            return user.itemBomb;
        case 6:
            return user.itemInstantBingo;
        default:
            return 0;
    }
}

// The power item a product sells ("" for other products), from its id.
std::string ItemSprite(const ShopProductModel& p) {
    // Ids are searched for these words anywhere, and the first hit wins. An id holding both "bomb"
    // and "coin" is therefore a bomb, because "coin" is tried last.
    if (p.type != ShopProductType::Power) return "";
    const std::pair<const char*, const char*> items[] = {{"singledaub", "gameItemDaubSingle"},
                                                         {"doubledaub", "gameItemDaubDouble"},
                                                         {"instant", "gameItemInstant"},
                                                         {"chest", "gameItemChest"},
                                                         {"bomb", "gameItemBomb"},
                                                         {"coin", "gameItemCoin"}};
    for (auto [tail, sprite] : items)
        if (p.productId.find(tail) != std::string::npos) return sprite;
    return "";
}

}  // namespace

// rank counts from 0 and the picture names from 1. Ranks past the largest size reuse it: rank 5 of
// the coins clamps to 3 and gives pack_coin_4. A power product whose item is not recognised gets
// the general store picture with no size.
std::string ShopPopup::PackArt(const ShopProductModel& p, int rank) {
    // Four pile sizes of coins, tickets and keys; three of each power item.
    auto sized = [rank](const std::string& base, int sizes) {
        return base + "_" + std::to_string(std::clamp(rank, 0, sizes - 1) + 1);
    };
    switch (p.type) {
        case ShopProductType::Coin:
            return sized("art/shop/pack_coin", 4);
        case ShopProductType::Ticket:
            return sized("art/shop/pack_ticket", 4);
        case ShopProductType::Key:
            return sized("art/shop/pack_key", 4);
        default:
            break;
    }
    const std::string item = ItemSprite(p);
    return item.empty() ? "art/sprites/gameItemStore" : sized("art/shop/pack_" + item, 3);
}

// Breaking ties by list position gives packs of one kind distinct ranks. Coin packs of 500, 100
// and 500 get ranks 1, 0 and 2. index must be a valid position in products, as it is not checked.
int ShopPopup::PackRank(const std::vector<ShopProductModel>& products, std::size_t index) {
    // Among the products of its kind (the same power item for power), the
    // smaller packs and the equal ones listed before it.
    const ShopProductModel& self = products[index];
    int rank = 0;
    for (std::size_t i = 0; i < products.size(); ++i) {
        const ShopProductModel& other = products[i];
        if (i == index || other.type != self.type || ItemSprite(other) != ItemSprite(self))
            continue;
        if (other.value < self.value || (other.value == self.value && i < index)) ++rank;
    }
    return rank;
}

namespace {

// count is the number of packs on the page and divides the page width, so it must be above zero.
// Four packs or fewer get the full 200 each; five get 860 / 5 = 172, with a plate of 160 and the
// picture scaled to 148 / 160 = 0.925.
void BuildElement(Node& page, const ShopProductModel& p, int rank, int count, float x) {
    // The pile itself grows with the rank; every pack is drawn at one scale.
    const float width = std::min(200.0f, PAGE_WIDTH / static_cast<float>(count));
    Node* plate = parts::Picture(page, "element_" + p.productId, "art/shop/element", {x, 0});
    plate->SetSize({width - 12, 290});
    auto* element = plate->AddComponent<ShopElement>();
    element->productID = p.productId;
    Node* pack = parts::Picture(*plate, "imgPack", ShopPopup::PackArt(p, rank), {0, 40});
    pack->SetScale(std::min(1.0f, (width - 24) / 160.0f));
    parts::Still(pack);
    element->txtValue =
        parts::Label(*plate, "txtValue", "", {0, -62}, 28, parts::PLUM, {width - 20, 36});
    engine::Button* buy = parts::SpriteButton(
        *plate, "btnBuy", p.paymentMethod == PaymentMethod::Coin ? "buttonYellow" : "buttonGreen",
        {0, -112}, {std::min(170.0f, width - 24), 58}, "", [element] { element->OnClickBuy(); });
    // The price goes into the button's own caption node. The button is made with an empty caption,
    // so a label is added should that node be absent.
    element->txtPrice = buy->GetNode().Find("caption");
    if (!element->txtPrice)
        element->txtPrice = parts::Label(buy->GetNode(), "txtPrice", "", {0, 0}, 24);
    // A price in coins moves 14 to the right to make room for the coin picture, which sits 18 in
    // from the button's left edge: at x = -67 on a button 170 wide.
    if (p.paymentMethod == PaymentMethod::Coin && element->txtPrice)
        element->txtPrice->SetPosition({14, 2});
    if (p.paymentMethod == PaymentMethod::Coin)
        parts::Still(parts::Picture(buy->GetNode(), "imgCoin", "art/sprites/gameItemCoin",
                                    {-std::min(170.0f, width - 24) / 2 + 18, 0}))
            ->SetScale(0.3f);
}

// Reads the products while building, so the pages show the list as it is then; later changes in
// GameData do not alter pages already made.
void BuildShop(Node& root) {
    auto* shop = root.AddComponent<ShopPopup>();
    parts::Veil(root);
    Node* panel = parts::Frame(root, Localization::Get("Shop_Title"));
    panel->SetSize(PANEL_SIZE);
    if (Node* title = panel->Find("txtTitle")) title->SetPosition({0, PANEL_SIZE.y / 2 - 34});
    shop->rtPopup = panel;
    parts::PictureButton(*panel, "btnClose", "art/settings/btn_close",
                         {PANEL_SIZE.x / 2 - 28, PANEL_SIZE.y / 2 - 28}, [shop] { shop->Close(); });

    const auto& products = GameData::Instance().shopProducts;
    for (int t = 0; t < 4; ++t) {
        // Skips the eight letters of "Shop_Tab", which leaves names such as tabCoin and, for the
        // page, rtCoin. A term with another prefix would break the names.
        engine::Button* tab =
            parts::SpriteButton(*panel, std::string("tab") + (TAB_TERM[t] + 8), "shopTabOff",
                                {-330.0f + 220 * t, 180}, {210, 64}, Localization::Get(TAB_TERM[t]),
                                [shop, t] { shop->ShowTab(static_cast<ShopPopup::Tab>(t + 1)); });
        shop->tabs[t] = &tab->GetNode();
        Node* page = panel->CreateChild(std::string("rt") + (TAB_TERM[t] + 8));
        page->SetPosition({0, 0});
        page->SetSize({PAGE_WIDTH, 300});
        shop->pages[t] = page;
        // Keeps indexes into the full list, not copies, because PackRank compares a product with
        // the others by its position there.
        std::vector<std::size_t> list;
        for (std::size_t i = 0; i < products.size(); ++i)
            if (products[i].type == TAB_TYPE[t]) list.push_back(i);
        const int n = static_cast<int>(list.size());
        // The same width that BuildElement works out for itself, so the two formulas must change
        // together. Four packs are centred at -300, -100, 100 and 300.
        const float step = n > 0 ? std::min(200.0f, PAGE_WIDTH / static_cast<float>(n)) : 0;
        for (int i = 0; i < n; ++i)
            BuildElement(*page, products[list[i]], ShopPopup::PackRank(products, list[i]), n,
                         (static_cast<float>(i) - (n - 1) / 2.0f) * step);
    }

    Node* items = parts::Picture(*panel, "rtItems", "art/shop/item_row", {68, ITEM_ROW_Y});
    parts::Label(*items, "txtMyItems", Localization::Get("Shop_MyItems"), {-300, 0}, 22,
                 engine::Color::White(), {170, 30});
    for (int i = 0; i < ShopPopup::ITEM_KINDS; ++i) {
        engine::Button* b = parts::PictureButton(
            *items, "item" + std::to_string(i + 1), std::string("art/sprites/") + ITEM_ICON[i],
            {ITEM_X[i] - 68 + 20, 0}, [shop, i] { shop->OnClickMyItem(i + 1); });
        b->GetNode().SetScale(0.42f);
        shop->txtItems[i] =
            parts::Label(*items, "txtItem" + std::to_string(i + 1), "0", {ITEM_X[i] - 68 + 62, 0},
                         22, engine::Color::White(), {60, 30});
    }

    engine::Button* banner =
        parts::PictureButton(*panel, "btnEventBanner", "art/shop/banner_frame", BANNER_AT,
                             [shop] { shop->OnClickEventBanner(); });
    Node* bannerNode = &banner->GetNode();
    // Hidden through the group, and taking no input, until Start has the picture: an invisible
    // banner that still caught clicks would block the strip beneath.
    shop->cgEventBanner = bannerNode->AddComponent<engine::CanvasGroup>();
    shop->cgEventBanner->alpha = 0;
    shop->cgEventBanner->interactable = false;
    shop->cgEventBanner->blocksRaycasts = false;
    shop->imgEventBanner = bannerNode->CreateChild("imgEventBanner");
    shop->imgEventBanner->SetSize(BANNER_SIZE);
    shop->imgEventBanner->AddComponent<engine::Image>();
    parts::Still(shop->imgEventBanner);
    Node* plate = parts::Still(parts::Picture(*bannerNode, "timePlate", "art/lobby/timer_plate",
                                              {BANNER_SIZE.x / 2 - 50, BANNER_SIZE.y / 2 + 4}));
    plate->SetScale(0.7f);
    shop->txtEventBannerTime =
        parts::Label(*plate, "txtTime", "", {12, 1}, 22, engine::Color::White(), {130, 32});

    Node* desc = parts::Picture(*panel, "objItemDesc", "art/shop/item_desc", {0, DESC_Y});
    desc->AddComponent<engine::CanvasGroup>()->alpha = 0;
    parts::Still(desc);
    shop->objItemDesc = desc;
    shop->imgItemIcon =
        parts::Still(parts::Picture(*desc, "imgItemIcon", "art/sprites/gameItemCoin", {-120, 6}));
    shop->imgItemIcon->SetScale(0.5f);
    shop->txtItemDesc =
        parts::Label(*desc, "txtItemDesc", "", {30, 6}, 20, parts::INK, {230, 70}, true);
}

// One builder for three popups. term is the prefix of the title and message keys, such as
// NoTicket_Title, while the two button captions always use the NoCoin keys. tab is kept for
// OnClickYes and also picks the picture.
void BuildNoCoin(Node& root, ShopPopup::Tab tab, const char* term) {
    auto* popup = root.AddComponent<NoCoinPopup>();
    popup->tab = tab;
    parts::Veil(root);
    Node* frame = parts::Frame(root, Localization::Get(std::string(term) + "_Title"));
    popup->rtPopup = frame;
    const char* art = tab == ShopPopup::Tab::Ticket ? "art/shop/pack_ticket"
                      : tab == ShopPopup::Tab::Key  ? "art/shop/pack_key"
                                                    : "art/shop/pack_coin";
    parts::Picture(*frame, "picture", art, {0, 78})->SetScale(0.8f);
    parts::Label(*frame, "txtMessage", Localization::Get(std::string(term) + "_Text"), {0, -38}, 24,
                 parts::INK, {520, 84}, true);
    parts::SpriteButton(*frame, "btnYes", "buttonGreen", {-135, -140}, {240, 80},
                        Localization::Get("NoCoin_Yes"), [popup] { popup->OnClickYes(); });
    parts::SpriteButton(*frame, "btnNo", "buttonBlue", {135, -140}, {240, 80},
                        Localization::Get("NoCoin_No"), [popup] { popup->Close(); });
}

}  // namespace

// Returns null if the popup could not be created.
ShopPopup* ShopPopup::Open(Node& parent, Tab tab) {
    engine::World* world = parent.GetWorld();
    if (world && !world->GetTemplates().Has(TEMPLATE_NAME))
        RegisterShopPopupTemplates(world->GetTemplates());
    auto* shop = TarnPopup::Create<ShopPopup>(TEMPLATE_NAME, parent);
    // ShowTab ignores None and would leave no page chosen, so None becomes the coin tab here.
    if (shop) shop->ShowTab(tab == Tab::None ? Tab::Coin : tab);
    return shop;
}

// index is the item number from 1; any other gives an empty text and never null.
const char* ShopPopup::ItemDescription(int index) {
    static const char* const texts[ITEM_KINDS] = {"Add free coins to your cards.",
                                                  "Add Treasure chest to your cards.",
                                                  "Daub 1 random cell.",
                                                  "Daub 2 random cells.",
                                                  "Daub 4 additional cells if you daub this cell.",
                                                  "Instant bingo if you daub on cell."};
    return index >= 1 && index <= ITEM_KINDS ? texts[index - 1] : "";
}

// What every opening needs comes first, since the method returns early when there is no bundle or
// it has no banner address.
void ShopPopup::Start() {
    TarnPopup::Start();
    // ShopBubble::Create returns null until this field exists, so no bubble can appear before
    // Start has run.
    _bubbles = std::make_unique<BubbleField>(PANEL_SIZE, ShopBubble::RADIUS);
    RefreshItemCount(false);
    parts::PlayOpen(rtPopup);
    _bundle = GameData::Instance().BundlePromotion();
    if (!_bundle || _bundle->bannerUrl.empty()) return;
    // The picture can arrive after the shop is gone, so the callback keeps a handle instead of
    // this.
    engine::NodeHandle self = GetNode().Handle();
    TarnPicture::Fetch(_bundle->bannerUrl, [self](std::shared_ptr<engine::Picture> picture) {
        // The shop may have closed meanwhile; a failed load keeps the banner hidden.
        engine::Node* node = self.Get();
        auto* shop = node ? node->GetComponent<ShopPopup>() : nullptr;
        if (!picture || !shop || shop->IsClosed()) return;
        if (auto* image = shop->imgEventBanner->GetComponent<engine::Image>())
            image->SetPicture(picture);
        shop->isEventBannerLoaded = true;
        // Shown whatever tab is up at this moment.
        shop->ShowEventBanner(true);
        shop->StartRoutine(shop->CoEventBannerTime());
    });
}

void ShopPopup::ShowEventBanner(bool shown) {
    if (!cgEventBanner) return;
    cgEventBanner->alpha = shown ? 1 : 0;
    cgEventBanner->interactable = shown;
    cgEventBanner->blocksRaycasts = shown;
}

// Checks the time left once a second and shows it cut to whole seconds: 59.7 is passed on as 59.
engine::Routine ShopPopup::CoEventBannerTime() {
    while (_bundle) {
        const double left = _bundle->TimeLeft();
        if (left <= 0) {
            // Over while the shop is open: the banner goes for good.
            _bundle.reset();
            // Clearing this flag matters as much as hiding: ShowTab reads it and would otherwise
            // show the ended banner at the next change of tab.
            isEventBannerLoaded = false;
            ShowEventBanner(false);
            co_return;
        }
        parts::SetText(txtEventBannerTime, TarnMisc::ToTimeString(static_cast<long long>(left)));
        co_await engine::WaitSeconds(1);
    }
}

// Opens the promotion in the shop's parent, so it stands beside the shop and not inside it. The
// hook may be unset or may report failure; both end in the same warning.
void ShopPopup::OnClickEventBanner() {
    Node* parent = GetNode().Parent();
    if (!isEventBannerLoaded || !parent) return;
    if (!openPackagePopup || !openPackagePopup(*parent))
        engine::LogWarning("ShopPopup: no bundle promotion popup in this build");
}

void ShopPopup::ShowTab(Tab tab) {
    if (tab == Tab::None) return;
    for (int t = 0; t < 4; ++t) {
        // Tab values start at 1 and the arrays at 0, so index 2 is on for value 3.
        const bool on = t + 1 == static_cast<int>(tab);
        parts::Show(pages[t], on);
        if (!tabs[t]) continue;
        parts::SetPicture(tabs[t], on ? "art/sprites/shopTabOn" : "art/sprites/shopTabOff");
        if (on) tabs[t]->SetAsLastSibling();
    }
    currentTab = tab;
    // On the power tab the banner gives the strip's label back.
    ShowEventBanner(isEventBannerLoaded && tab != Tab::Power);
}

// Takes the totals from GameData. With animate set it runs from the number on screen up to the new
// total, and without a world to animate in it sets the text directly.
void ShopPopup::RefreshItemCount(bool animate) {
    const UserModel& user = GameData::Instance().user;
    engine::World* world = GetNode().GetWorld();
    for (int i = 0; i < ITEM_KINDS; ++i) {
        Node* text = txtItems[i];
        if (!text) continue;
        const int now = OwnedCount(user, i + 1);
        if (animate && world) {
            const std::string shown = parts::GetText(text);
            int from = 0;
            // Reads the shown number back by its digits alone, which skips the grouping marks:
            // "1,250" gives 1250. The count therefore starts from what the player sees, since
            // GameData already holds the new total.
            for (char c : shown)
                if (c >= '0' && c <= '9') from = from * 10 + (c - '0');
            TarnAnimation::Instance(*world).AnimateNumberUGUI(text, from, now, 1, 0, "N0");
        } else {
            parts::SetText(text, TarnMisc::ToNumberString(now));
        }
    }
}

void ShopPopup::OnClickMyItem(int index) {
    if (!objItemDesc) return;
    auto* group = objItemDesc->GetComponent<engine::CanvasGroup>();
    if (index >= 1 && index <= ITEM_KINDS) {
        objItemDesc->SetPosition({ITEM_X[index - 1] + 20, DESC_Y});
        parts::SetText(txtItemDesc,
                       Localization::Get(std::string("Shop_Item") + std::to_string(index)));
        parts::SetPicture(imgItemIcon, std::string("art/sprites/") + ITEM_ICON[index - 1]);
    }
    if (group) group->alpha = 1;
    // Each press takes a new number. A fade begun by an earlier press finds that its number is out
    // of date and stops, so it cannot dim the description just opened.
    const unsigned long run = ++_descRun;
    // The lambda is a coroutine that outlives this statement, while the lambda object itself does
    // not. Shop and run number are passed as parameters, which are copied into the coroutine's
    // frame; captures would dangle after the first wait.
    StartRoutine([](ShopPopup* shop, unsigned long run) -> engine::Routine {
        co_await engine::WaitSeconds(3);
        // Full strength for three seconds, then thirty steps over about one second: step 15 gives
        // an alpha of 0.5 and step 30 gives 0.
        for (int step = 1; step <= 30 && shop->_descRun == run; ++step) {
            if (auto* g = shop->objItemDesc->GetComponent<engine::CanvasGroup>())
                g->alpha = 1.0f - step / 30.0f;
            co_await engine::WaitSeconds(1.0 / 30);
        }
    }(this, run));
}

// The icon's centre in panel coordinates, which suits the bubbles because they are children of the
// panel. Item 1 gives (-150, -218); an unknown number gives the middle of the row.
engine::Vec2 ShopPopup::CounterPosition(int index) {
    if (index < 1 || index > ITEM_KINDS) return {0, ITEM_ROW_Y};
    return {ITEM_X[index - 1] + 20, ITEM_ROW_Y};
}

// Moves the whole field once a frame; the bubbles then only read their own position from it.
void ShopPopup::Update(double dt) {
    if (_bubbles) _bubbles->Step(dt);
}

void ShopPopup::ShowItemBubble(const ShopResultModel& result) {
    StartRoutine(CoShowItemBubble(result));
}

// result is taken by value on purpose: the routine goes on after the caller has returned, when a
// reference could be dead.
engine::Routine ShopPopup::CoShowItemBubble(ShopResultModel result) {
    const int counts[ITEM_KINDS] = {result.itemCoin,       result.itemChest,
                                    result.itemSingleDaub, result.itemDoubleDaub,
                                    result.itemBomb,       result.itemInstantBingo};
    for (int i = 0; i < ITEM_KINDS; ++i) {
        // Kinds without a gain are skipped before the wait, so they cost no time. Three kinds
        // gained start their bubbles 0.1 seconds apart, and the counters run at 0.3 + 2.5 = 2.8
        // seconds.
        if (counts[i] <= 0) continue;
        co_await engine::WaitSeconds(0.1);
        ShopBubble::Create(*this, i + 1, counts[i], CounterPosition(i + 1));
    }
    co_await engine::WaitSeconds(2.5);
    RefreshItemCount(true);
}

// The popup becomes a sibling of the shop and may outlive it, hence the handle. Setting onClickYes
// makes a yes switch this shop's tab instead of opening a second shop.
void ShopPopup::ShowNoCoinPopup() {
    Node* parent = GetNode().Parent();
    if (!parent) return;
    auto* popup = TarnPopup::Create<NoCoinPopup>(PrefabPool::POPUP_NO_COIN, *parent);
    if (!popup) return;
    engine::NodeHandle self = GetNode().Handle();
    popup->onClickYes = [self] {
        if (Node* n = self.Get())
            if (auto* shop = n->GetComponent<ShopPopup>()) shop->ShowTabCoin();
    };
}

// Runs in two passes told apart by _closing: the first hides the indicator and starts the
// animation, the second really closes.
void ShopPopup::Close() {
    // Called again by the close animation once it has run: the popup goes.
    if (_closing) return TarnPopup::Close();
    if (Indicator* busy = Indicator::Instance()) busy->Hide();
    parts::PlayClose(*this, rtPopup, _closing);
}

// Ignored while the indicator is up: Close would hide it and take the shop away with a request
// still unanswered.
void ShopPopup::OnBackButtonPressed() {
    Indicator* busy = Indicator::Instance();
    if (busy && busy->IsActive()) return;
    Close();
}

void NoCoinPopup::Start() {
    TarnPopup::Start();
    parts::PlayOpen(rtPopup);
}

// The hook wins over tab, which is used only when no hook was set. The parent is needed to open
// the shop, so the popup closes last.
void NoCoinPopup::OnClickYes() {
    if (onClickYes) {
        onClickYes();
    } else if (Node* parent = GetNode().Parent()) {
        // Opened by a screen without a shop of its own: the shop opens beside it.
        ShopPopup::Open(*parent, tab);
    }
    Close();
}

// itemIndex must be from 1 to ITEM_KINDS, since it picks the icon unchecked. Returns null without
// a panel or before the shop has made its field. The bubble holds a plain pointer to the field,
// which the shop owns.
ShopBubble* ShopBubble::Create(ShopPopup& shop, int itemIndex, int count, engine::Vec2 targetPos) {
    if (!shop.rtPopup || !shop.Bubbles()) return nullptr;
    Node* root = shop.rtPopup->CreateChild("ShopBubble");
    root->SetSize({RADIUS * 2, RADIUS * 2});
    auto* bubble = root->AddComponent<ShopBubble>();
    bubble->rtBubbleBack = parts::Still(parts::Picture(*root, "rtBubbleBack", "art/shop/bubble"));
    bubble->rtBubbleBack->SetSize({RADIUS * 2, RADIUS * 2});
    bubble->imgItem = parts::Still(parts::Picture(
        *root, "imgItem", std::string("art/sprites/") + ITEM_ICON[itemIndex - 1], {0, 4}));
    bubble->imgItem->SetScale(0.6f);
    bubble->txtCount = parts::Label(*root, "txtCount", "+" + std::to_string(count), {14, -26}, 24);
    bubble->txtCount->AddComponent<engine::Outline>()->effectColor = parts::PLUM;
    bubble->rtBubbleFront = parts::Still(parts::Picture(*root, "rtBubbleFront", "art/shop/bubble"));
    bubble->rtBubbleFront->SetSize({RADIUS * 2, RADIUS * 2});
    bubble->rtBubbleFront->SetColor(engine::Color(1, 1, 1, 0.35f));
    bubble->targetPos = targetPos;
    bubble->_field = shop.Bubbles();
    // From the middle of the panel, a little apart from the last one.
    const float spread = static_cast<float>(itemIndex - 3) * 60.0f;
    bubble->_id = bubble->_field->Add({spread, 40});
    root->SetPosition(bubble->_field->Position(bubble->_id));
    // Starts at nothing because Start grows it to full size.
    root->SetScale(0);
    return bubble;
}

// Both routines run side by side and meet in isFloating: CoLand clears it, and CoNudge and Update
// stop acting on the field.
void ShopBubble::Start() {
    engine::DoScale(GetNode(), 1, 0.5)->SetEase(engine::Ease::OutBack);
    StartRoutine(CoNudge());
    StartRoutine(CoLand());
}

void ShopBubble::Update(double) {
    // Follows the field only while floating. Afterwards the move in CoLand owns the position, and
    // writing it here as well would hold the bubble back.
    if (isFloating && _field) GetNode().SetPosition(_field->Position(_id));
}

engine::Routine ShopBubble::CoNudge() {
    while (isFloating) {
        // A random point inside the unit circle.
        float x, y;
        // Points in the square but outside the circle are drawn again, so directions are even and
        // the length never exceeds 1: (0.9, 0.9) sums to 1.62 and is rejected.
        do {
            x = Random::Range(-1.0f, 1.0f);
            y = Random::Range(-1.0f, 1.0f);
        } while (x * x + y * y > 1);
        // `force` in the panel's units: ten makes a gentle drift.
        _field->Push(_id, {x * force * 30, y * force * 30});
        co_await engine::WaitSeconds(Random::Range(0.5f, 2.5f));
    }
}

engine::Routine ShopBubble::CoLand() {
    co_await engine::WaitSeconds(floatingTime);
    // Cleared before the id is released, so neither Update nor CoNudge uses the id afterwards.
    isFloating = false;
    _field->Release(_id);
    engine::DoMove(GetNode(), targetPos, 0.6)->SetEase(engine::Ease::InBack);
    // Equals the length of the move, so the bubble bursts only on arrival.
    co_await engine::WaitSeconds(0.6);
    engine::DoFade(*txtCount, 0, 0.15);
    engine::DoFade(*imgItem, 0, 0.15);
    engine::DoSize(*rtBubbleFront, {150, 150}, 0.3);
    engine::DoFade(*rtBubbleFront, 0, 0.3);
    // The back follows the front by a tenth of a second, which makes the burst open in two rings.
    co_await engine::WaitSeconds(0.1);
    engine::DoSize(*rtBubbleBack, {150, 150}, 0.3);
    engine::DoFade(*rtBubbleBack, 0, 0.3);
    // The last fade needs 0.3 seconds, so the node outlives its tweens. It also outlives a
    // sleeping CoNudge: that waits 2.5 seconds at most, and 0.6 + 0.1 + 2 = 2.7 have passed since
    // the landing began.
    co_await engine::WaitSeconds(2);
    GetNode().Destroy();
}

// Open tests only for the shop's own name, so the three smaller popups are registered here with
// it; ShowNoCoinPopup depends on that.
void RegisterShopPopupTemplates(engine::Templates& templates) {
    templates.Register(ShopPopup::TEMPLATE_NAME, BuildShop);
    templates.Register(PrefabPool::POPUP_NO_COIN,
                       [](Node& root) { BuildNoCoin(root, ShopPopup::Tab::Coin, "NoCoin"); });
    templates.Register(PrefabPool::POPUP_NO_TICKET,
                       [](Node& root) { BuildNoCoin(root, ShopPopup::Tab::Ticket, "NoTicket"); });
    templates.Register(PrefabPool::POPUP_NO_KEY,
                       [](Node& root) { BuildNoCoin(root, ShopPopup::Tab::Key, "NoKey"); });
}

}  // namespace quill
