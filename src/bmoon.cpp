// bmoon.cpp -- (to be written)
