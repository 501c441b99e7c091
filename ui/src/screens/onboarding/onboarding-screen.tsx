import { ScreenPlaceholder } from '../../widgets/screen-placeholder';

export function OnboardingScreen() {
  return (
    <main className="standalone-screen">
      <ScreenPlaceholder title="Onboarding" />
    </main>
  );
}
