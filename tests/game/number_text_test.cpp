// How numbers are written on screen: integers, "#.00" times and the loading percentage, the same
// in every locale; and the loading screen's bar and percentage for a progress.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "helpers/QuietEngine.h"
#include "menu/LoadingScreen.h"
#include "menu/NumberText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ui.h"

namespace {

struct IntCase {
    std::int32_t value;
    const char* text;
};
const std::vector<IntCase> kIntegers = {
    {0, "0"},
    {7, "7"},
    {42, "42"},
    {-7, "-7"},
    {1000000, "1000000"},  // no grouping separators
    {std::numeric_limits<std::int32_t>::max(), "2147483647"},
    {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
};

struct TimeCase {
    float value;
    const char* text;
};
const std::vector<TimeCase> kTimes = {
    {10.0f, "10.00"},
    {9.5f, "9.50"},
    {0.25f, ".25"},
    {0.0f, ".00"},
    {-0.0f, ".00"},
    {1.0f, "1.00"},
    {123.456f, "123.46"},
    {-1.5f, "-1.50"},
    {-0.25f, "-.25"},
    {0.004f, ".00"},
    {-0.004f, ".00"},  // rounds to zero: no minus before nothing
    {99.999f, "100.00"},
    {0.999f, "1.00"},
    {-0.995f, "-1.00"},  // -0.995000004...: away from zero
    // Exactly halfway in binary: away from zero.
    {0.125f, ".13"},
    {-0.125f, "-.13"},
    {2.5f / 100.0f * 1.0f, ".03"},  // 0.025f is 0.0250000004: above half
    {0.375f, ".38"},
    {1000.625f, "1000.63"},
    // Below half once the float's exact value is known.
    {2.675f, "2.67"},  // 2.67499995...
    {9.995f, "9.99"},  // 9.99499988...
    {1.005f, "1.00"},  // 1.00499999...
    {0.015f, ".01"},   // 0.0149999997...
    // Above half.
    {0.045f, ".05"},  // 0.0450000018...
    // Large, where a float holds few decimals.
    {16777216.0f, "16777216.00"},
    {1.0e20f, "100000002004087734272.00"},
    {-3.0e38f, "-300000000549775575777803994281145270272.00"},
    {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    {std::numeric_limits<float>::infinity(), "Infinity"},
    {-std::numeric_limits<float>::infinity(), "-Infinity"},
};

struct PercentCase {
    float progress;
    const char* text;
};
const std::vector<PercentCase> kPercents = {
    {0.0f, "0%"},     {0.5f, "50%"},   {0.001f, "1%"},  {1.0f, "100%"},  // the loading screen's
    {0.225f, "23%"},  {0.45f, "45%"},  {0.675f, "68%"}, {0.9f, "90%"},   // an async load's steps
    {0.07f, "7%"},  // single-precision product: 7.0f, not 7.00000003
    {0.999f, "100%"}, {0.0101f, "2%"}, {-0.0f, "0%"},
};

void expectAllTables() {
    for (const IntCase& c : kIntegers)
        EXPECT_EQ(game::NumberText::integer(c.value), c.text) << c.value;
    for (const TimeCase& c : kTimes)
        EXPECT_EQ(game::NumberText::twoDecimals(c.value), c.text) << c.text;
    for (const PercentCase& c : kPercents)
        EXPECT_EQ(game::NumberText::percent(c.progress), c.text) << c.progress;
}

TEST(NumberText, Tables) {
    expectAllTables();
}

TEST(NumberText, SameInALocaleWithACommaDecimalSeparator) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8",
                             "nl_NL.UTF-8", "ru_RU.UTF-8", "es_ES.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            found = name;
            break;
        }
    if (!found) GTEST_SKIP() << "no locale with a comma decimal separator is installed";

    ASSERT_EQ(*std::localeconv()->decimal_point, ',') << found;
    const std::locale cppBefore;
    try {
        std::locale::global(std::locale(found));
    } catch (const std::runtime_error&) {
        // The C++ library may not know the name even when the C library does: the C locale
        // alone is still a fair test.
    }
    expectAllTables();
    std::locale::global(cppBefore);
    std::setlocale(LC_ALL, before.c_str());
}

// The loading screen's bar and percentage for a progress, as the load reports it.
TEST(LoadingScreen, SetProgressFillsTheBarAndWritesThePercentage) {
    engine::Engine e(testhelp::quietOptions());
    engine::GameObject& screen = e.createObject("LoadingScreen");
    auto& bar = e.createObject("BarFill", &screen.transform()).addComponent<engine::Image>();
    auto& text = e.createObject("Percent", &screen.transform()).addComponent<engine::Text>();
    auto& loading = screen.addComponent<game::LoadingScreen>();
    loading.barFillRectTransform = engine::Ref<engine::Image>(bar);
    loading.percentLoadedText = engine::Ref<engine::Text>(text);

    struct Case {
        float progress;
        float fill;
        const char* text;
    };
    for (const Case& c : {Case{0.0f, 0.0f, "0%"}, Case{0.5f, 0.5f, "50%"},
                          Case{0.001f, 0.001f, "1%"}, Case{1.0f, 1.0f, "100%"}}) {
        loading.SetProgress(c.progress);
        EXPECT_EQ(bar.fillAmount(), c.fill) << c.progress;
        EXPECT_EQ(text.text, c.text) << c.progress;
    }
}

}  // namespace
