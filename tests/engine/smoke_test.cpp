/*
 * Builds an engine and steps it once; only a crash or exception fails.
 */
#include <gtest/gtest.h>
#include "platform/engine/Engine.h"
TEST(Smoke, Builds) { engine::Engine e; e.step(0.016f); SUCCEED(); }
