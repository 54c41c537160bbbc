#pragma once
// Where the splash goes: the start screen, which decides whether the user already has a network.

class Route;

Route *makeStartScreenRoute(bool wasRemovedFromNetwork);
