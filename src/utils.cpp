// utils.cpp -- (to be written)
