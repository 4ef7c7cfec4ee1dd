namespace vk::ui {}
