/*
 * Declares the lower function that High() calls from its inline body.
 */
#pragma once
int Low();
