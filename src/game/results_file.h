#pragma once
// The results history of this stay at the table: the score board of every settled hand,
// one INI section per hand ("juNum:1", "juNum:2", ...) in info.vq, so that any earlier hand
// can be put on the score board again. The key names are the file's format.

#include <string>

namespace zindle::client {
class Client;
}

namespace zindle::game {

// The results file: info.vq in the program's folder, or in the user's data folder when
// the program's folder cannot be written. Empty when neither can.
std::string ResultsFilePath(const client::Client& c);

// Key names as they stand in the file.
std::string NameKey(int i);          // "name( 0 )"
std::string PictureKey(int i);       // "PicIndex( 2 )"
std::string CountKey(int i);         // "count( 4 )"
std::string LineKey(int i, int j);   // "count( 1 )( 5 )"
std::string ColourKey(int i);        // "count( 0 ) ForeColor"

// Writes the score board as it stands into the section of hand n. False when the file
// could not be written.
bool SaveResults(client::Client& c, int n);
// Puts hand n's section back on the score board (from two readings of the file, however
// many lines it holds); n = 0 does nothing. A list whose count
// is missing stops the reading there, leaving the rest of the board as it was.
void LoadResults(client::Client& c, int n);

}  // namespace zindle::game
