#pragma once
// The manual page of the client, zindle. The client has no options: a lobby starts it with
// one line of fields, and the page takes their defaults and the names of the files and
// variables it reads from the client's own code.

#include "common/manual_page.h"

namespace zindle::manpages {

tools::ManPage ClientManual();

}  // namespace zindle::manpages
