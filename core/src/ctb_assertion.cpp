/*
 * Defines the one shared hook pointer, null before any dynamic initialisation.
 */
#include "ctb_assertion.h"

ctb_assertion_handler_type ctb_assertion_handler = nullptr;
