#pragma once

#include <QLocale>

class AppStrings;

// The localisation provider of the catalogue, first among the application's providers. It
// supports English only; loading resets AppStrings::current() to the English catalogue and
// yields it at once. Stateless; used on the UI thread.
class AppStringsDelegate {
public:
    bool isSupported(const QLocale& locale) const;
    const AppStrings& load(const QLocale& locale) const;
    // The catalogue never changes, so the provider never asks to be loaded again.
    bool shouldReload() const { return false; }
};
