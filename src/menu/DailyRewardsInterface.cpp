#include "menu/DailyRewardsInterface.h"

#include "menu/NumberText.h"
#include "menu/UiHelpers.h"
#include "platform/engine/Engine.h"
#include "run/GameManager.h"

namespace game {

namespace {

// A test control that may be missing from the scene.
template <class Fn>
void connect(const engine::Ref<engine::Button>& button, Fn fn) {
    if (engine::Button* b = button.get()) b->clicked.addListener(std::move(fn));
}

}  // namespace

void DailyRewardsInterface::onCreate() {
    show(canvas, false);
    dailyRewards = engine::Ref<DailyRewards>(gameObject().getComponent<DailyRewards>());
}

void DailyRewardsInterface::onEnable() {
    if (DailyRewards* d = dailyRewards.get()) {
        claimListener_ = d->onClaimPrize.addListener([this](int day) { OnClaimPrize(day); });
        initializeListener_ = d->onInitialize.addListener(
            [this](bool error, std::string message) { OnInitialize(error, std::move(message)); });
    }
}

void DailyRewardsInterface::onDisable() {
    if (DailyRewards* d = dailyRewards.get()) {
        d->onClaimPrize.removeListener(claimListener_);
        d->onInitialize.removeListener(initializeListener_);
    }
}

void DailyRewardsInterface::onStart() {
    DailyRewards& d = *dailyRewards;
    for (int day = 1; day <= static_cast<int>(d.rewards.size()); ++day) {
        engine::GameObject& cell =
            engine().instantiate(*dailyRewardTemplate, &dailyRewardsGroup->transform());
        cell.transform().setLocalScale(engine::Vec3(1.0f, 1.0f, 1.0f));
        DailyRewardUI* ui = cell.getComponent<DailyRewardUI>();
        ui->day = day;
        ui->reward = d.GetReward(day);
        ui->Initialize();
        dailyRewardsUI.push_back(engine::Ref<DailyRewardUI>(ui));
    }
    // Lay the cells out now: the calendar's first check may have run before they existed, and
    // nothing else arranges them when no day is due (they would all lie on the grid's centre).
    dailyRewardsGroup->arrange();
    // The scene's run manager says whether this is a test build; without one it is not.
    const GameManager* gm = GameManager::Instance();
    isDebug = gm && gm->isTestApp;
    show(panelDebug, isDebug);
    show(buttonClose, false);

    connect(buttonClaim, [this] {
        dailyRewards->ClaimPrize();
        readyToClaim = false;
        UpdateUI();
    });
    connect(buttonCloseReward, [this] {
        show(panelReward, false);
        show(canvas, dailyRewards->keepOpen);
    });
    connect(buttonClose, [this] { show(canvas, false); });
    connect(buttonCloseWindow, [this] { show(canvas, false); });
    connect(buttonAdvanceDay, [this] {
        dailyRewards->debugTime = dailyRewards->debugTime + engine::TimeSpan::fromHours(24);
        UpdateUI();
    });
    connect(buttonAdvanceHour, [this] {
        dailyRewards->debugTime = dailyRewards->debugTime + engine::TimeSpan::fromHours(1);
        UpdateUI();
    });
    connect(buttonReset, [this] {
        dailyRewards->Reset();
        readyToClaim = false;
    });
    connect(buttonReloadScene,
            [this] { engine().scenes().loadSceneAsync(engine().scenes().activeScene()); });
    UpdateUI();
}

void DailyRewardsInterface::update() {
    dailyRewards->TickTime();
    CheckTimeDifference();
}

void DailyRewardsInterface::UpdateUI() {
    DailyRewards& d = *dailyRewards;
    d.CheckRewards();
    bool available = false;
    for (const engine::Ref<DailyRewardUI>& ref : dailyRewardsUI) {
        DailyRewardUI* cell = ref.get();
        if (!cell) continue;
        if (cell->day == d.availableReward) {
            cell->state = DailyRewardState::UNCLAIMED_AVAILABLE;
            available = true;
        } else if (cell->day > d.lastReward) {
            cell->state = DailyRewardState::UNCLAIMED_UNAVAILABLE;
        } else {
            cell->state = DailyRewardState::CLAIMED;
        }
        cell->Refresh();
    }
    show(buttonClaim, available);
    show(buttonClose, !available);
    if (available) {
        SnapToReward();
        textTimeDue->text = "You can claim your reward!";
    }
    readyToClaim = available;
}

void DailyRewardsInterface::CheckTimeDifference() {
    if (readyToClaim) return;
    const engine::TimeSpan left = dailyRewards->GetTimeDifference();
    // A clock set back a day or more makes a day claimable while the wait to the next one only
    // grows: offer what the calendar found, as when the wait runs out.
    if (left.ticks <= 0 || dailyRewards->availableReward > 0) {
        readyToClaim = true;
        UpdateUI();
        SnapToReward();
        return;
    }
    // Every frame: appended into the text's own buffer, which keeps its size from frame to frame.
    std::string& text = textTimeDue->text;
    text.assign("Come back in ");
    text.append(DailyRewards::GetFormattedTime(left));
    text.append(" for your next reward");
}

void DailyRewardsInterface::OnInitialize(bool error, std::string /*errorMessage*/) {
    if (error) return;
    DailyRewards& d = *dailyRewards;
    // Opening by itself only when a day can be claimed: a calendar that says "come back later"
    // on every launch stands between the player and the menu. `keepOpen` still keeps it open
    // after a claim's popup; the menu's button opens it at any time.
    const bool due = d.availableReward > 0;
    UpdateUI();
    if (due) show(canvas, true);
    SnapToReward();
    CheckTimeDifference();
}

void DailyRewardsInterface::Open() {
    UpdateUI();
    show(canvas, true);
    SnapToReward();
    CheckTimeDifference();
}

void DailyRewardsInterface::OpenCalendar() {
    if (DailyRewards* d = DailyRewards::_instance.get())
        if (auto* panel = d->gameObject().getComponent<DailyRewardsInterface>()) panel->Open();
}

void DailyRewardsInterface::OnClaimPrize(int day) {
    DailyRewards& d = *dailyRewards;
    const Reward& r = d.GetReward(day);
    show(panelReward, true);
    imageReward->color = r.sprite;
    imageReward->shape = pictureShape(r);
    if (r.reward > 0)
        textReward->text = "You got " + NumberText::integer(r.reward) + " " + r.unit + "!";
    else
        textReward->text = "You got " + r.unit + "!";
}

void DailyRewardsInterface::SnapToReward() {
    dailyRewardsGroup->arrange();
    const int day = dailyRewards->lastReward + 1;
    engine().log().info("DAY = " + NumberText::integer(day));
    float value = 0.0f;
    if (day <= 2)
        value = 1.0f;
    else if (day <= 4)
        value = 0.62f;
    else if (day <= 6)
        value = 0.23f;
    scrollRect->setValue(value);
}

}  // namespace game
