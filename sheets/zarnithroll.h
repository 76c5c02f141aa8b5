#pragma once

#include <QStringList>

// The face d(m) that a draw R gives: m * R + 1 in single precision, rounded
// half to even. d(5) lies in 1..6 and d(9) in 1..10.
int ZarnithFace(int m, float r);

// The three score lines of a new Zarnith character: Str (8 + two d(5)),
// Agility and Int (50 + five d(9) each), each label padded to nine
// characters. Takes twelve draws from the random source, in that order, and
// never reseeds it.
QStringList ZarnithLines();
