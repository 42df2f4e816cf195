// radians.cpp -- (to be written)
