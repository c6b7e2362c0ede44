#pragma once
// The manual page of zindle-server, built from the same option table as its --help.

#include "common/manual_page.h"

namespace zindle::server {

tools::ManPage ServerManual();

}  // namespace zindle::server
