#pragma once
// The soap bubbles that rise from the pet while it is scrubbed: "BubbleEmitter" puts out a puff
// of two or three bubbles ("Bubbles") at each normal start, and every bubble bursts into ten
// white sparks ("Sparks" from "SparkEmitter") where its life ends; every third burst plays a
// bubble sound through lib_particles' sound hooks. The caller places and starts "BubbleEmitter"
// by name after create().
namespace game::bubble_particles {

// Creates both emitters and types and the death listener; starts nothing. A second create
// leaves the emitters and types as they are, sets a new listener and counts pops from 0.
void create();
// Stops, clears and deletes both emitters and their types, when they exist.
void destroy();
// The pops counted since the last sound (0 to 2).
int pop_count();

}  // namespace game::bubble_particles
