/*
 * Defines the defaulted destructor of the abstract colour scheme class.
 */
#include "app/platform/system_color_scheme.h"

SystemColorScheme::~SystemColorScheme() = default;
