/*
 * Declares the sum App() adds to Right(); it comes to 2.
 */
#pragma once

int Left();
