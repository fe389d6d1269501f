begin
  Result := SomeFunction(FirstArgument, SecondArgument,
    ThirdArgument, FourthArgument, FifthArgument);
  if (Alpha > Beta) and (Gamma < Delta) and (Epsilon <>
    Zeta) and (Eta = Theta) then Go;
end.
