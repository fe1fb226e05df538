import sys


class Greeter:
    """Says hello, a number of times."""

    def __init__(self, name: str, times: int = 3):
        self.name = name
        self.times = times

    def greet(self) -> None:
        # One line a time, numbered from 1.
        for i in range(self.times):
            print(f"hello {self.name} #{i + 1}")


if __name__ == "__main__":
    who = sys.argv[1:] or ["world"]
    Greeter(who[0], 0x2).greet()
