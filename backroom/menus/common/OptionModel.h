// The operator option model: option n (0..53) is byte 986 + n of the
// settings image. Screens read options with IsOptionOn and write them with
// SetOptionValue, which never switches on an option that is not in use
// (one that needs another option on, or its game shown). Changes are made
// in the image in memory; the plug-in saves it when it closes.
// Answers as the toolkit's: -1 true, 0 false.
#pragma once

class LayoutCtrlGroup;

constexpr int OPTION_COUNT = 54;
constexpr int NO_RELATED_GAME = 255;

int IsSexBased(int n);
int IsNudityBased(int n);
int IsQuickopBased(int n);
int IsShowDeckBased(int n);
int IsGameSpecific(int n);
int GetRelatedGame(int n);

int IsOptionInUse(int n);
int IsOptionOn(int n);
int GetOptionValue(int n);
int SetOptionValue(int n, int on);
// Shows the group when option n is in use and the controlling option is on
// (-1 for either: no condition of that kind); answers whether n is in use.
int SetupOption(int n, int controlling, LayoutCtrlGroup* group);
