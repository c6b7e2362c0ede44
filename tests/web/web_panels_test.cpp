// The table's web panels: where they go when their pages load, what a failure leaves, the
// shuffle page, and links that want a window of their own.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "messages/dispatcher.h"
#include "protocol/server_messages.h"
#include "support/client_fixture.h"
#include "web/web_panels.h"

namespace zindle::testing {
namespace {

// The page address every login reply carries unless a test passes another.
constexpr const char* kPage = "http://127.0.0.1:8088/notice";

class WebPanels : public ClientFixture {
protected:
    // Sends a login reply through the dispatcher as if the server had sent it; a test may call it
    // twice to stand for a second login within the same run.
    void LogIn(const std::string& page = kPage) {
        Dispatch(protocol::BuildLoginReply(1, 20, page));
    }
    void Dispatch(const protocol::Packet& p) {
        // The dispatch runs inside client::RunEvent, so the packet goes through whatever that
        // wrapper does around an event, not just the bare dispatcher.
        client::RunEvent(c(), [&] { messages::DispatchPacket(c(), p); });
    }
    platform::Control& Ctl(const char* name) { return c().tableWindow.Win().At(name); }
    // Whether `upper` is stacked in front of `lower`.
    bool InFront(const char* upper, const char* lower) {
        const auto& win = c().tableWindow.Win();
        // A larger stack index is drawn later and so lies on top, as in the window model's own
        // stacking tests, where BringToFront moves a control to the end.
        return win.StackIndex(Ctl(upper)) > win.StackIndex(Ctl(lower));
    }
};

// One parameter set: the web view under test, the picture it should cover, and the screen size,
// which is 1024x768 unless given.
struct PanelCase {
    const char* view;
    const char* picture;
    platform::ScreenSize screen{1024, 768};
    // Only WebBrowser1 maps to panelFailed1; any other view name reads panelFailed2.
    bool Failed(const web::PanelState& s) const { return std::string(view) == "WebBrowser1" ? s.panelFailed1 : s.panelFailed2; }
};

// Lets gtest print a case as, for example, "WebBrowser2 at 800x600" in failure messages.
void PrintTo(const PanelCase& p, std::ostream* os) { *os << p.view << " at " << p.screen.width << "x" << p.screen.height; }

class EachPanel : public WebPanels, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(EachPanel, ALoadedPageCoversItsPictureAtItsPlace) {
    const PanelCase& p = GetParam();
    // Set before StartLoggedIn, so the screen size is already in place when the client starts.
    fake.screen.size = p.screen;
    StartLoggedIn();
    LogIn();
    fake.web.Load(p.view);
    auto& panel = Ctl(p.view);
    const auto& under = Ctl(p.picture).Geom();
    EXPECT_EQ(panel.Geom().left, under.left);
    EXPECT_EQ(panel.Geom().top, under.top);
    EXPECT_EQ(panel.Geom().width, under.width) << "the panel is as large as its picture";
    EXPECT_EQ(panel.Geom().height, under.height);
    EXPECT_TRUE(panel.Visible());
    EXPECT_TRUE(InFront(p.view, p.picture));
    EXPECT_FALSE(p.Failed(c().panels));
}

TEST_P(EachPanel, AFailedPageHidesThePanelForTheRestOfTheRun) {
    const PanelCase& p = GetParam();
    StartLoggedIn();
    LogIn();
    fake.web.Fail(p.view);
    EXPECT_FALSE(Ctl(p.view).Visible());
    EXPECT_TRUE(Ctl(p.picture).Visible());
    EXPECT_TRUE(p.Failed(c().panels));

    // Logged in again later, the page loads this time: the panel still stays away.
    LogIn();
    fake.web.Load(p.view);
    EXPECT_FALSE(Ctl(p.view).Visible());
    EXPECT_TRUE(Ctl(p.picture).Visible());
    EXPECT_TRUE(p.Failed(c().panels));
}

INSTANTIATE_TEST_SUITE_P(Panels, EachPanel,
                         ::testing::Values(PanelCase{"WebBrowser1", "Bird"}, PanelCase{"WebBrowser2", "imgAd2"},
                                           PanelCase{"WebBrowser1", "Bird", {800, 600}},
                                           PanelCase{"WebBrowser2", "imgAd2", {800, 600}}),
                         [](const ::testing::TestParamInfo<PanelCase>& p) {
                             // Each name joins the view and the screen width, for example
                             // WebBrowser1At800, which keeps all four case names distinct.
                             return std::string(p.param.view) + "At" + std::to_string(p.param.screen.width);
                         });

TEST_F(WebPanels, TheWelcomePanelWaitsOutOfSightUntilItsPageIsThere) {
    StartLoggedIn();
    LogIn();
    // Until its own page loads, the welcome panel sits at the screen's bottom-right corner, just
    // outside the 1024x768 screen.
    EXPECT_EQ(Ctl("WebBrowser1").Geom().left, 1024);
    EXPECT_EQ(Ctl("WebBrowser1").Geom().top, 768);
    fake.web.Load("WebBrowser2");
    EXPECT_EQ(Ctl("WebBrowser1").Geom().left, 1024) << "the banner's page moves only the banner";
    fake.web.Load("WebBrowser1");
    EXPECT_EQ(Ctl("WebBrowser1").Geom().left, Ctl("Bird").Geom().left);
    // One load count per view. The third view is the shuffle page, which has not loaded here.
    EXPECT_EQ(c().panels.pagesLoaded, (std::array<int, 3>{1, 1, 0}));
}

TEST_F(WebPanels, TheBannersFailureLeavesTheWelcomePanelAlone) {
    StartLoggedIn();
    LogIn();
    fake.web.Fail("WebBrowser2");
    fake.web.Load("WebBrowser1");
    EXPECT_TRUE(Ctl("WebBrowser1").Visible());
    EXPECT_FALSE(c().panels.panelFailed1);
    EXPECT_TRUE(c().panels.panelFailed2);
}

TEST_F(WebPanels, TheShufflePageComesWithTheSeatChangeAndGoesWithIt) {
    StartLoggedIn();
    LogIn();
    auto& cd = c().countdowns;
    // This sets up the countdown state from which the test expects the shuffle display to be
    // showing after two ticks.
    cd.shuffleRequested = cd.shuffleArmed = true;
    cd.nextHandCountdownOn = true;
    c().tableState.operTimer = 0;
    Tick(2);
    ASSERT_TRUE(cd.shuffleShowing);
    // The shuffle view is pointed at the site base followed by the fixed shuffle path.
    EXPECT_EQ(fake.web.last["WebBrowser3"], c().webSite + web::kShufflePagePath);
    EXPECT_TRUE(Ctl("WebBrowser3").Visible());
    EXPECT_TRUE(InFront("WebBrowser3", "LblShuffle"));
    const auto& page = Ctl("WebBrowser3").Geom();
    const auto& plate = Ctl("ImgShuffle").Geom();
    EXPECT_GE(page.top, plate.top + plate.height) << "the page leaves the plate and its caption in view";

    // A player leaving (the server reseating the table) ends the display, page and all.
    Dispatch(protocol::BuildPlayerLeft("nobody", false, false));
    EXPECT_FALSE(cd.shuffleShowing);
    EXPECT_FALSE(Ctl("WebBrowser3").Visible());
    // A shuffle page that fails is only hidden: the next shuffle tries again.
    fake.web.Fail("WebBrowser3");
    // A shuffle-page failure sets neither of the persistent flags, unlike a failure of the welcome
    // or banner panel.
    EXPECT_FALSE(c().panels.panelFailed1 || c().panels.panelFailed2);
}

TEST_F(WebPanels, ALinkForANewWindowOpensInTheUsersBrowserWhenItIsAWebAddress) {
    StartLoggedIn();
    LogIn();
    ASSERT_TRUE(fake.web.onNewWindow);
    fake.web.onNewWindow("WebBrowser2", "https://games.example/offer");
    fake.web.onNewWindow("WebBrowser2", "file:///etc/passwd");
    fake.web.onNewWindow("WebBrowser1", "javascript:alert(1)");
    // Only the https address reaches the user's browser; the file and javascript links open
    // nothing.
    EXPECT_EQ(fake.shell.opened, std::vector<std::string>{"https://games.example/offer"});
}

}  // namespace
}  // namespace zindle::testing
