/*
 * Declares the function that both App() and Left() call.
 */
#pragma once

int Right();
