#pragma once
// What a bot knows about the hidden hand and how it calls. A bot sees only what every
// client sees: the results of the calls at the table.

#include <array>
#include <vector>

#include "server/rules.h"
#include "server/tiles.h"

namespace zindle::server {

class BotBrain {
public:
    BotBrain() { NewHand(); }
    void NewHand();
    // Results of calls by anyone at the table.
    void OnTileCall(int kind, bool right, int count);
    void OnWrongWinCall(const std::vector<int>& kinds);

    // The next call: a win call once the candidates are narrowed down, otherwise a tile
    // call on a kind not yet called, now and then a pass.
    Call Decide(Rng& rng) const;

    // The winning sets of the hands that fit what is known, with how many hands give each;
    // empty while too many tiles are unknown to list them.
    struct Candidate {
        std::vector<int> winning;
        int hands = 0;
    };
    std::vector<Candidate> Candidates() const;

    const std::array<int, kKinds>& Known() const { return known_; }

private:
    std::array<int, kKinds> known_{};  // -1 unknown, else the count in the hand
    std::vector<std::vector<int>> wrongWins_;
};

}  // namespace zindle::server
