// "Unexpected end of file": a class keyword with no name after it.
class
