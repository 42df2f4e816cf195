// moon.cpp -- (to be written)
