import { useI18n } from '../../i18n/locale-store';
import { ScreenPlaceholder } from '../../widgets/screen-placeholder';

export function PosScreen() {
  const { t } = useI18n();
  return <ScreenPlaceholder title={t('nav.pos')} />;
}
