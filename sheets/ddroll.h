#pragma once

#include <QStringList>

// The six ability lines of a new Dungeons & Dragons character, in the order
// Str, Dex, Int, Wis, Con, Cha: the label, two spaces, then the sum of three
// six-sided dice. Rolls RollDie(6) eighteen times, all three dice of one
// ability before the next.
QStringList DDLines();
