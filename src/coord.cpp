// coord.cpp -- (to be written)
