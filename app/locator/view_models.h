#pragma once

// Registers one factory per view model; each lookup makes a new one.
void setupViewModels();
