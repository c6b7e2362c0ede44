/*
 * Checks QtShell::IsWebAddress against a mix of addresses: only http and https addresses with a
 * host pass, in any case and with spaces around them. It also checks that OpenUrl returns false
 * for every address it rejects.
 */
#include "platform/qt/qt_shell.h"

#include <gtest/gtest.h>

#include <string>

namespace zindle::platform::qt {
namespace {

TEST(QtShell, OnlyWebAddressesReachTheBrowser) {
    struct Case {
        std::string url;
        bool web;
    };
    const Case cases[] = {
        {"http://example.com/news?id=3", true},
        {"https://example.com", true},
        {"HTTPS://Example.com/", true},
        {"  http://example.com/  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/file", false},
        {"mailto:someone@example.com", false},
        {"smb://host/share", false},
        {"http://", false},
        {"example.com", false},
        {"", false},
    };
    QtShell shell;
    for (const Case& c : cases) {
        EXPECT_EQ(QtShell::IsWebAddress(c.url), c.web) << "'" << c.url << "'";
        // Refused addresses never get as far as the desktop.
        if (!c.web) {
            // Only rejected addresses are opened here, so the test never starts a real browser.
            EXPECT_FALSE(shell.OpenUrl(c.url)) << "'" << c.url << "'";
        }
    }
}

}  // namespace
}  // namespace zindle::platform::qt
